// The local specification of topology meshers: one support path, to a geometry link that holds the
// paths given to the specification.
#include "VyrEQelTopMesherLocalSpecMemory.h"

#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrObject.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelStSpecsManager.h"

#include <new>

VYR_DEFINE_EXTENSION(VyrEQelTopMesherLocalSpecMemory, VyrEQelLocalSpecificationADP, "VyrQelLocalSpecification_Memory");
VYR_REGISTER_BOA(VyrIQelLocalSpecification, VyrEQelTopMesherLocalSpecMemory);
VYR_REGISTER_BOA(VyrIQelLocalSpecificationPrivate, VyrEQelTopMesherLocalSpecMemory);

namespace
{
// The geometry link at the end of a path, with a reference for the caller; null when there is none.
VyrIQelGeometryLink* LinkAt(VyrQelPath* path)
{
  VyrBaseUnknown* object = path ? path->GetLastObject() : nullptr;
  VyrIQelGeometryLink* link = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_VyrIQelGeometryLink, reinterpret_cast<void**>(&link))))
    return nullptr;
  return link;
}

bool IsTopological(VyrBaseUnknown* object)
{
  VyrBaseUnknown* impl = object ? object->GetImpl() : nullptr;
  return impl && impl->IsAKindOf("VyrQelTopologicalObject");
}

// The studio spec leaves its specs manager while its supports change, and computes anew after.
void Unregister(VyrIQelStSpec* spec)
{
  if (VyrIQelStudio* studio = spec->GetStudio(); studio && spec->GetInternalTag() != 0)
  {
    if (VyrQelStSpecsManager* specs = studio->GetSpecManager())
      specs->UnRegisterSpec(spec, 1, 1);
    spec->SetStudio(studio);
  }
  spec->InvalidComputation();
}
}  // namespace

VyrEQelTopMesherLocalSpecMemory::VyrEQelTopMesherLocalSpecMemory() = default;

VyrEQelTopMesherLocalSpecMemory::~VyrEQelTopMesherLocalSpecMemory() = default;

HRESULT VyrEQelTopMesherLocalSpecMemory::AddSupports(const char* name, const VyrQelListOfPath& paths)
{
  VyrIQelStSpec* spec = nullptr;
  if (FAILED(QueryInterface(IID_VyrIQelStSpec, reinterpret_cast<void**>(&spec))) || !spec)
    // A topology specification of the same memory kind keeps its supports as they are given.
    return VyrEQelLocalSpecificationADP::AddSupports(name, paths);
  if (paths.IsEmpty())
  {
    spec->Release();
    return E_INVALIDARG;
  }
  // The link resolves paths to topological objects only: paths to CAD cells, which end on no object,
  // and paths to other objects (a source mesh part) stay as given, where their readers find them.
  VyrBaseUnknown* first = paths[1] ? paths[1]->GetLastObject() : nullptr;
  VyrIQelGeometryLink* link = first ? LinkAt(paths[1]) : nullptr;
  if (!link && !IsTopological(first))
  {
    spec->Release();
    return VyrEQelLocalSpecificationADP::AddSupports(name, paths);
  }
  Unregister(spec);

  HRESULT result = S_OK;
  if (link)
    result = VyrEQelLocalSpecificationADP::AddSupports(name, paths);
  else
  {
    VyrQelListOfPath current;
    // A name that holds no support yet reads as an empty list.
    if (FAILED(GetSupports(name, current)))
      current.RemoveAll();
    if (current.IsEmpty())
    {
      auto* object = new (std::nothrow) VyrObject("VyrQelGeometryLinkMemory");
      if (object && FAILED(object->QueryInterface(IID_VyrIQelGeometryLink, reinterpret_cast<void**>(&link))))
        link = nullptr;
      VyrQelPath* toLink = nullptr;
      if (!link)
        result = E_OUTOFMEMORY;
      else if (SUCCEEDED(result = link->SetLinks(paths)) &&
               SUCCEEDED(result = VyrQelPathFactory::BuildFromObject(object, toLink)) && toLink)
      {
        VyrQelListOfPath single;
        single.Append(toLink);
        toLink->Release();
        result = VyrEQelLocalSpecificationADP::AddSupports(name, single);
      }
      if (object)
        object->Release();  // the path to it keeps it
    }
    else if (!(link = LinkAt(current[1])))
      result = E_FAIL;
    else
    {
      // Every given path joins the link's list, once.
      VyrQelListOfPath links;
      link->GetLinks(links);
      for (VyrQelPath* path : paths)
        if (path && links.Locate(path) == 0)
          links.Append(path);
      link->SetLinks(links);
      result = VyrEQelLocalSpecificationADP::AddSupports(name, current);
    }
  }
  if (link)
    link->Release();
  spec->Load();
  spec->Release();
  return result;
}

HRESULT VyrEQelTopMesherLocalSpecMemory::RemoveSupports(const char* name, const VyrQelListOfPath& paths)
{
  VyrIQelStSpec* spec = nullptr;
  if (FAILED(QueryInterface(IID_VyrIQelStSpec, reinterpret_cast<void**>(&spec))) || !spec)
    return VyrEQelLocalSpecificationADP::RemoveSupports(name, paths);
  VyrQelListOfPath current;
  GetSupports(name, current);
  // Supports kept as given are removed as given.
  VyrBaseUnknown* first = current.IsEmpty() || !current[1] ? nullptr : current[1]->GetLastObject();
  const VyrIQelGeometryLink_var currentLink(first);
  if (!current.IsEmpty() && !currentLink)
  {
    spec->Release();
    return VyrEQelLocalSpecificationADP::RemoveSupports(name, paths);
  }
  Unregister(spec);
  if (current.IsEmpty())
  {
    spec->Release();
    return S_OK;
  }

  HRESULT result = S_OK;
  VyrIQelGeometryLink* link = LinkAt(current[1]);
  if (!link)
    result = VyrEQelLocalSpecificationADP::RemoveSupports(name, paths);
  else
  {
    VyrQelListOfPath links;
    link->GetLinks(links);
    if (paths.IsEmpty())
      links.RemoveAll();
    else
      for (int i = links.Size(); i >= 1; --i)
        for (VyrQelPath* given : paths)
          if (given && links[i] && links[i]->IsEqual(given))
          {
            links.RemovePosition(i);
            break;
          }
    link->SetLinks(links);
    // The old path to the link goes and a new one to the same link comes, also for an empty list.
    result = VyrEQelLocalSpecificationADP::RemoveSupports(name, current);
    VyrQelPath* toLink = nullptr;
    if (SUCCEEDED(result) && SUCCEEDED(result = VyrQelPathFactory::BuildFromObject(first, toLink)) && toLink)
    {
      VyrQelListOfPath single;
      single.Append(toLink);
      toLink->Release();
      result = VyrEQelLocalSpecificationADP::AddSupports(name, single);
    }
    link->Release();
  }
  spec->Load();
  spec->Release();
  return result;
}
