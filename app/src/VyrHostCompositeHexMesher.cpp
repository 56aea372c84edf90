/*
 * Makes the host's mesher of composite hexahedra on the library's adapter, supplying the laminate
 * and recording which ply each grouped element belongs to. SetLaminate stores the thickness,
 * offset and plies; BuildThicknessData turns them into element stacks and thicknesses for the
 * manager, and BuildElemGroups reads the manager's ply sets back into _plyOf. The questions about
 * bodies and mesh part components go to VyrHostMemoryMesher.
 */
#include "VyrHostCompositeHexMesher.h"

#include "VyrFillDictionary.h"
#include "VyrHostMemoryMesher.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartFactory.h"
#include "VyrIQelMesher.h"
#include "VyrMathVector.h"
#include "VyrMetaClass.h"
#include "VyrQelCHMManager.h"
#include "VyrQelCHMStackingMgr.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelFEEntities.h"
#include "VyrQelHashITab.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"

#include <memory>
#include <string>

VYR_DEFINE_EXTENSION(VyrHostCompositeHexMesher, VyrQelCompositeHexMesherADP,
                     "VyrHostCompositeHexMesher_Memory");
VYR_REGISTER_TIE(VyrIQelMesher, VyrHostCompositeHexMesher);
VYR_REGISTER_TIE(VyrIQelMeshPartFactory, VyrHostCompositeHexMesher);

namespace
{
constexpr int kShellDimension = 2;

// The unit normal of a shell element from its corners: half the sum of the cross products of
// consecutive corners is the vector area, sound on warped quadrangles too. Zero for no area.
VyrMathVector ShellNormal(const VyrQelElement* element)
{
  // Elements with 4 or 8 nodes have four corners, the others are taken as triangles. Corners come
  // first in the numbering, so midside nodes are left out.
  const int nodes = element->GetNumberOfNodes();
  const int corners = nodes == 4 || nodes == 8 ? 4 : 3;
  VyrMathVector area;
  for (int i = 0; i < corners; ++i)
    area += VyrMathVector(element->GetNode(i)->GetCoordinates()) ^
            VyrMathVector(element->GetNode((i + 1) % corners)->GetCoordinates());
  // For a unit square in the xy plane the sum is (0, 0, 2), twice its area; dividing by the length
  // gives (0, 0, 1), so the factor of two does not matter.
  const double length = area.Norm();
  return length > 0.0 ? area / length : area;
}
}  // namespace

void VyrHostCompositeHexMesher::DeclareLateTypes()
{
  VyrMetaClass::LateType(kLateType, "VyrQelMesher_Memory");
}

VyrHostCompositeHexMesher::~VyrHostCompositeHexMesher() = default;

// Replaces the whole laminate. BuildThicknessData hands out addresses of the stored plies, so do
// not call this while a manager still uses them.
void VyrHostCompositeHexMesher::SetLaminate(double thickness, double offsetRatio, std::vector<Ply> plies)
{
  _thickness = thickness;
  _offsetRatio = offsetRatio;
  _plies = std::move(plies);
}

HRESULT VyrHostCompositeHexMesher::IsMeshingBodies(VyrIQelMeshPart*, unsigned char& meshingBodies)
{
  return VyrHostMemoryMesher::IsMeshingBodies(meshingBodies);
}

HRESULT VyrHostCompositeHexMesher::GetMeshedBodies(VyrIQelMeshPart*, VyrQelListOfPath*& bodies)
{
  return VyrHostMemoryMesher::GetMeshedBodies(bodies);
}

HRESULT VyrHostCompositeHexMesher::InitializeMeshPart(VyrIQelMeshPart*) { return S_OK; }

VyrBaseUnknown* VyrHostCompositeHexMesher::CreateMeshPartComponent(const VyrString& name)
{
  return VyrHostMemoryMesher::MeshComponent(GetExtendedObject(), name);
}

HRESULT VyrHostCompositeHexMesher::BuildThicknessData(VyrIQelMeshPart*, VyrQelListOfMeshPart* supports,
                                                      VyrQelCHMManager* manager, VyrQelHashITab* filter)
{
  if (!supports || !manager)
    return E_INVALIDARG;
  std::vector<VyrQelElement*> elements;
  for (int i = 1; i <= supports->Size(); ++i)
  {
    int position = 0;
    if (VyrIQelMeshPart* shell = (*supports)[i])
      for (VyrQelElement* element : VyrQelMeshPartElementIter(shell))
      {
        // The filter works on positions, which start again at 0 for each support and also count
        // the elements that are not shells. The position must therefore advance before the tests.
        const int at = position++;
        if ((!filter || filter->IsIn(at)) &&
            VyrQelElementServices::GetElementDimension(element) == kShellDimension)
          elements.push_back(element);
      }
  }
  if (elements.empty())
    return VYR_FAIL("the supports hold no shell element");

  // Without plies no stacking manager is set, and the elements get only the uniform thickness and
  // offset ratio.
  if (!_plies.empty())
  {
    auto stacking = std::make_unique<VyrQelCHMStackingMgr>();
    stacking->SetNumPlies(static_cast<int>(_plies.size()));
    for (std::size_t p = 0; p < _plies.size(); ++p)
      VYR_TRY(stacking->CreatePly("ply " + std::to_string(p + 1), &_plies[p], _plies[p].thickness,
                                  /*drapingOrientation=*/0, /*core=*/0));
    stacking->SetNumElemStacks(static_cast<int>(elements.size()));
    std::vector<int> covering;
    // Plies are numbered from 0 here but named from 1: an element covered by "ply 1" and "ply 3"
    // has the covering {0, 2}, in ascending order. An element that no ply covers gets no stack,
    // yet still receives a thickness below.
    for (VyrQelElement* element : elements)
    {
      covering.clear();
      for (std::size_t p = 0; p < _plies.size(); ++p)
        if (_plies[p].everywhere || _plies[p].elements.count(element))
          covering.push_back(static_cast<int>(p));
      if (covering.empty())
        continue;
      const VyrMathVector normal = ShellNormal(element);
      const double direction[3] = {normal.GetX(), normal.GetY(), normal.GetZ()};
      VYR_TRY(stacking->CreateElemStack(element, covering.data(), static_cast<int>(covering.size()),
                                        direction,
                                        /*top=*/0));
    }
    manager->SetStackingMgr(std::move(stacking));
  }

  // One entry per element, in the order of `elements`: the three arrays are read side by side, so
  // their sizes must agree.
  const std::vector<double> thicknesses(elements.size(), _thickness);
  const std::vector<double> ratios(elements.size(), _offsetRatio);
  return manager->SetThicknessFromElements(static_cast<int>(elements.size()), elements.data(),
                                           thicknesses.data(), ratios.data(), /*offset=*/0.0);
}

// The map is rebuilt from nothing, so no element of an earlier mesh stays in it. A ply whose data
// cannot be read is skipped without failing the call, and an element found in the sets of several
// plies keeps the highest ply index.
HRESULT VyrHostCompositeHexMesher::BuildElemGroups(VyrIQelMeshPart*, VyrQelCHMManager* manager)
{
  _plyOf.clear();
  for (int p = 0; p < manager->GetNumOfPlies(); ++p)
  {
    VyrQelListOfFEEntities sets;
    VyrUnicodeString name;
    if (FAILED(manager->GetPlyModelData(p, sets, name)))
      continue;
    for (const VyrQelFEEntities* set : sets)
      for (int i = 0; set && i < set->GetNumberOfEntities(); ++i)
        _plyOf[set->GetElements()[i]] = p;
  }
  return S_OK;
}
