// Work studios over a main studio, the criteria sets of a studio and the rating of its elements.
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMeshServices.h"
#include "VyrQelSt1DMesherManager.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStQEInfo.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioBoundaryMesh.h"
#include "VyrQelStudioOfMeshServices.h"

#include <new>

namespace
{
constexpr const char* kTriangleSet = "VyrQelStMeshTriaFree";
constexpr const char* kQuadrangleSet = "VyrQelStMeshQuadFree";
constexpr const char* kShapeSet = "VyrQelStOperSplitQuadFree";
constexpr const char* kCondenseCriterion = "MinHeight";

// One of the four criteria sets of a studio: how it is read and set.
struct CriteriaSlot
{
  // Pointers to members, so that one loop can treat the four sets alike; each getter must be
  // paired with the setter of the same set.
  VyrIQelCriteriaSet* (VyrIQelStudio::*get)();
  HRESULT (VyrIQelStudio::*set)(VyrIQelCriteriaSet*);
};

// CopyCriteria walks this table, so a set that has no row here does not reach the work studio.
constexpr CriteriaSlot kSlots[] = {
    {&VyrIQelStudio::GetCriteriaSet, &VyrIQelStudio::SetCriteriaSet},
    {&VyrIQelStudio::GetCriteriaSetForShape, &VyrIQelStudio::SetCriteriaSetForShape},
    {&VyrIQelStudio::GetCriteriaSetForCondense, &VyrIQelStudio::SetCriteriaSetForCondense},
    {&VyrIQelStudio::GetCriteriaSetForUser, &VyrIQelStudio::SetCriteriaSetForUser},
};

// The modes and sizes of the main studio, on the work studio.
void CopyModes(VyrIQelStudio* main, VyrIQelStudio* work)
{
  work->SetSmooth1DMode(main->GetSmooth1DMode());
  work->SetMinimizeSimplex(main->GetMinimizeSimplex());
  work->SetNoSimplex(main->IsNoSimplex());
  work->SetSimplexOnly(main->IsSimplexOnly());
  work->SetParityMode(main->GetParityMode());
  double size = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  // The three sizes are read and written together, in the same order on both sides.
  main->GetMeshSizes(size, minimum, maximum);
  work->SetMeshSizes(size, minimum, maximum);
}

// Copies of the main studio's sets, each made to agree with the given sets.
void CopyCriteria(VyrIQelStudio* main, VyrIQelStudio* work, VyrIQelCriteriaSet* first, VyrIQelCriteriaSet* second)
{
  for (const CriteriaSlot& slot : kSlots)
  {
    VyrIQelCriteriaSet* source = (main->*slot.get)();
    if (!source)
      continue;
    VyrIQelCriteriaSet* copy = nullptr;
    // A set that cannot be copied is skipped without an error, and the work studio then keeps
    // whatever it had in that slot.
    if (FAILED(VyrQelCriteriaSetServicesPrivate::BuildWithCopy(source, copy, nullptr, nullptr, 1)) || !copy)
      continue;
    // The order matters when both sets are given: the copy is first adjusted to the first set,
    // then the result of that is adjusted to the second. Only the copy is passed for change, so
    // the main studio's own set is not the target.
    if (first)
      VyrQelCriteriaSetServicesPrivate::EqualizeSet(copy, first, 0);
    if (second)
      VyrQelCriteriaSetServicesPrivate::EqualizeSet(copy, second, 1);
    (work->*slot.set)(copy);
    // Gives up the reference obtained from the copy; the studio has been handed the set by then.
    copy->Release();
  }
}

// The quality record of the element rated alone with the set.
const VyrQelStQEInfo* RateAlone(VyrQelStQualityEvaluator& evaluator, VyrIQelCriteriaSet* set, VyrQelStObject* element)
{
  // One evaluator serves many elements, so it is initialised before each rating to keep earlier
  // elements out of the counts. The record returned comes from the evaluator, so callers must read
  // what they need before rating again.
  evaluator.Init();
  evaluator.SetCriteriaSet(set);
  if (FAILED(evaluator.AddElement(element)) || FAILED(evaluator.Evaluate()))
    return nullptr;
  return evaluator.GetInfos();
}
}  // namespace

// Creates a studio initialised from the given one, with its modes, sizes and criteria, then equips
// it with its own spec manager, boundary mesh and 1D mesher manager. The first and second sets are
// optional and only adjust the copied criteria.
HRESULT VyrQelStudioOfMeshServices::BuildWorkStudio(VyrIQelStudio* studio, VyrIQelStudio*& workStudio,
                                                    VyrIQelCriteriaSet* first, VyrIQelCriteriaSet* second)
{
  workStudio = nullptr;
  if (!studio)
    return E_INVALIDARG;
  VYR_TRY(VyrQelStServices::NewWorkStudio(workStudio));
  workStudio->Initialize(studio, nullptr);
  CopyModes(studio, workStudio);
  CopyCriteria(studio, workStudio, first, second);

  auto* specs = new (std::nothrow) VyrQelStSpecsManager();
  if (!specs)
    return E_OUTOFMEMORY;
  specs->Initialize(workStudio);
  // The default spec is cloned for the work studio instead of shared with the main one. A main
  // studio without a spec manager or default spec is accepted, and the new manager then receives
  // no default here.
  if (VyrQelStSpecsManager* mainSpecs = studio->GetSpecManager(); mainSpecs && mainSpecs->GetDefaultSpec())
  {
    VyrIQelStSpec* clone = mainSpecs->GetDefaultSpec()->Clone(workStudio);
    if (!clone)
    {
      specs->Release();
      return E_OUTOFMEMORY;
    }
    specs->SetDefaultSpec(clone);
    clone->Release();
  }
  auto* boundary = new (std::nothrow) VyrQelStudioBoundaryMesh();
  if (!boundary)
  {
    specs->Release();
    return E_OUTOFMEMORY;
  }
  // The manager is given the boundary mesh before the local reference is released; the 1D mesher
  // manager below follows the same order.
  specs->SetBoundaryMesh(boundary);
  boundary->Release();
  auto* mesher1D = new (std::nothrow) VyrQelSt1DMesherManager();
  if (!mesher1D)
  {
    specs->Release();
    return E_OUTOFMEMORY;
  }
  mesher1D->Initialize(workStudio);
  specs->Set1DMesherManager(mesher1D);
  mesher1D->Release();
  specs->Release();  // the work studio holds it
  return S_OK;
}

// Installs the general, condense and shape sets by type: 1 selects the triangle set, any other
// value the quadrangle set. The user set is left as it is.
HRESULT VyrQelStudioOfMeshServices::SetCriteria(VyrIQelStudio* studio, int type)
{
  if (!studio)
    return E_INVALIDARG;
  VyrIQelCriteriaSet* general = nullptr;
  VYR_TRY(VyrQelStServices::BuildCriteriaSet(type == 1 ? kTriangleSet : kQuadrangleSet, general, 0));
  studio->SetCriteriaSet(general);
  // The condense set is a copy of the general one built with the height criterion's name. It is
  // optional: if the criterion is absent or the copy fails, the studio's condense set is not
  // changed and the call goes on.
  if (general->HasCriterion(kCondenseCriterion))
  {
    VyrIQelCriteriaSet* condense = nullptr;
    if (SUCCEEDED(VyrQelCriteriaSetServicesPrivate::BuildWithCopy(general, condense, kCondenseCriterion, nullptr, 1)) &&
        condense)
    {
      studio->SetCriteriaSetForCondense(condense);
      condense->Release();
    }
  }
  general->Release();

  VyrIQelCriteriaSet* shape = nullptr;
  // A failure here returns with the general set, and possibly the condense set, already installed
  // on the studio.
  VYR_TRY(VyrQelStServices::BuildCriteriaSet(kShapeSet, shape, 0));
  studio->SetCriteriaSetForShape(shape);
  shape->Release();
  return S_OK;
}

// Sorts the elements into errors and warnings and averages their quality. Unless referenceOnly is
// set, each element is rated with two sets and is listed only if both agree on its class.
HRESULT VyrQelStudioOfMeshServices::ComputeBadElements(VyrIQelStudio* studio, const VyrQelStListOfObjects& elements,
                                                       VyrQelStListOfObjects& errors, VyrQelStListOfObjects& warnings,
                                                       double& average, unsigned char referenceOnly,
                                                       VyrIQelCriteriaSet* criteriaSet)
{
  errors.Reset();
  warnings.Reset();
  average = 0.0;
  if (!studio)
    return E_INVALIDARG;

  VyrIQelCriteriaSet* reference = studio->GetCriteriaSet();
  // When the studio's base is a mesh part, the mesh's criteria replace the studio's general set as
  // the reference.
  if (const VyrHandle<VyrIQelMeshPart> part(studio->GetBase()); part)
  {
    VyrIQelMesh* mesh = part->GetMesh();
    if (!mesh)
      return VYR_FAIL("the base mesh part has no mesh");
    reference = VyrQelMeshServices::GetCriteriaSet(mesh);
  }
  // The second set is the caller's if given, else the user set, else the general set.
  VyrIQelCriteriaSet* other = criteriaSet ? criteriaSet : studio->GetCriteriaSetForUser();
  if (!other)
    other = studio->GetCriteriaSet();

  VyrQelStQualityEvaluator evaluator(studio);
  double sum = 0.0;
  int counted = 0;
  for (VyrQelStObject* element : elements)
  {
    if (!element)
      continue;
    const VyrQelStQEInfo* infos = RateAlone(evaluator, reference, element);
    if (!infos)
      continue;
    // An element with any bad criterion is an error and is not also a warning. The values are
    // copied out now because the second rating reuses the same evaluator.
    bool error = infos->_NbBad > 0;
    bool warning = !error && infos->_NbWarning > 0;
    double quality = infos->_Average;
    if (!referenceOnly)
    {
      infos = RateAlone(evaluator, other, element);
      if (!infos)
        continue;
      // The second set can only confirm the first. Bad in the reference but merely a warning in
      // the other gives neither list, though the element still counts in the average.
      error = error && infos->_NbBad > 0;
      warning = warning && infos->_NbWarning > 0;
      // With two ratings, the average is built from the second set's quality, not the reference's.
      quality = infos->_Average;
    }
    if (error)
      errors.Add(element);
    else if (warning)
      warnings.Add(element);
    sum += quality;
    ++counted;
  }
  // Elements that could not be rated are missing from both sum and count: with 0.8, 0.4 and one
  // failure the average is 1.2 / 2 = 0.6. With none rated it stays 0.
  if (counted > 0)
    average = sum / counted;
  return S_OK;
}

// The list serves as both input and output: its entities are the candidates, and those that pass
// the filter are handed back through it.
HRESULT VyrQelStudioOfMeshServices::AddElements(VyrIQelStudio* studio, VyrQelListOfFEEntities& elements,
                                                VyrIQelCriteriaSet* criteriaSet, const VyrQelStQualityFilter* filter)
{
  if (!studio || !criteriaSet || !filter)
    return E_INVALIDARG;
  VyrQelStListOfObjects candidates(100);
  FEEntitiesList2StObjectsList(studio, elements, candidates, 1, 0);
  // If the list yields no studio object, the whole studio is searched.
  if (candidates.GetNumberOf() == 0)
    studio->GetAllElements(candidates);

  VyrQelStQualityEvaluator evaluator(studio);
  VyrQelStListOfObjects selected(100);
  for (VyrQelStObject* element : candidates)
  {
    const VyrQelStQEInfo* infos = element ? RateAlone(evaluator, criteriaSet, element) : nullptr;
    if (infos && VyrQelStQualityEvaluator::IsSelected(infos, filter))
      selected.Add(element);
  }
  return StObjectsList2FEEntitiesList(studio, selected, elements, 1);
}
