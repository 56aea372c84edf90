// The topological clean-up: the entry points, the records of irregular patches (domains) and their
// display. Detecting, analysing and refining the domains of a face partition is in
// VyrQelStTopologicalCleanUpDomains; preparing, rating and committing a new mesh for a domain is in
// VyrQelStTopologicalCleanUpMesh.
#include "VyrQelStTopologicalCleanUp.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStCleanUpDomain.h"
#include "VyrQelStCleanUpServices.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStStack.h"
#include "VyrQelStVisu.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
const char* const kClassName = "VyrQelStTopologicalCleanUp";

// Colours of the visualisation hook.
constexpr int kReflexCorner = 243;
constexpr int kCannotClean = 244;
constexpr int kCanClean = 245;
constexpr int kEqualSides = 246;
constexpr int kIrregular = 247;
constexpr int kRejected = 248;

const VyrQelStQualityFilter kBad{VyrQelStQualityFilter::Bad, 1.0};

bool CleanAllDomains()
{
  static const VyrSwitch cleanAll("VyrQelCleanAllDomain");
  return cleanAll.IsOn();
}

bool NoRemeshElements()
{
  static const VyrSwitch noRemesh("VyrQelNoUseRemeshElements");
  return noRemesh.IsOn();
}

struct StackDeleter
{
  void operator()(VyrQelStStack* stack) const { delete stack; }
};
}  // namespace

// Both lists exist from the start. ClearDomainRecord and the display methods dereference them
// without a null test, so they may be emptied but not reset to null.
VyrQelStCleanUpDomain::VyrQelStCleanUpDomain()
    : _Faces(std::make_unique<VyrQelStListOfObjects>(10)), _Contour(std::make_unique<VyrQelStListOfObjects>(10))
{
}

// Defined here, where VyrQelStListOfObjects is a complete type, as the unique_ptr members need
// that to delete the lists.
VyrQelStCleanUpDomain::~VyrQelStCleanUpDomain() = default;

// Empties the record but keeps it allocated, because _Domains may still point to it; deleting it
// here would make FreeDomains delete it a second time.
void VyrQelStTopologicalCleanUp::ClearDomainRecord(VyrQelStCleanUpDomain* record)
{
  if (!record)
    return;
  record->_Faces->Reset();
  record->_Contour->Reset();
  record->_NbCorners = 0;
  std::fill(std::begin(record->_CornerPositions), std::end(record->_CornerPositions), 0);
  std::fill(std::begin(record->_CornerAngles), std::end(record->_CornerAngles), 0.0);
  record->_Kind = 0;
}

VyrQelStTopologicalCleanUp::VyrQelStTopologicalCleanUp(VyrIQelStudio* studio)
    : _Faces(std::make_unique<VyrQelStListOfObjects>(10)),
      _Contour(std::make_unique<VyrQelStListOfObjects>(10)),
      _InnerNodes(std::make_unique<VyrQelStListOfObjects>(10)),
      _InnerEdges(std::make_unique<VyrQelStListOfObjects>(10)),
      _NewBoundary(std::make_unique<VyrQelStListOfObjects>(10)),
      _Studio(studio)
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrQelStTopologicalCleanUp::~VyrQelStTopologicalCleanUp()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
  _Evaluator.reset();
  if (_WorkStudio)
  {
    _WorkStudio->Remove();
    _WorkStudio->Release();
    _WorkStudio = nullptr;
  }
  FreeDomains();
}

// Deletes the records held in _Domains; those handed out by SeededDomains are not among them and
// are deleted by its callers.
void VyrQelStTopologicalCleanUp::FreeDomains()
{
  for (VyrQelStCleanUpDomain* record : _Domains)
    delete record;
  _Domains.clear();
}

// A node is locked when it is frozen itself or touches a frozen face outside the current domain.
// Faces in _Faces are left out of the test. The node must not be null.
bool VyrQelStTopologicalCleanUp::IsLocked(VyrQelStObject* node) const
{
  if (node->IsFrozen())
    return true;
  VyrQelStListOfObjects around(10);
  node->GetAllElements(around);
  for (VyrQelStObject* face : around)
    if (face->GetDimension() == 2 && !_Faces->IsIn(face) && face->IsFrozen())
      return true;
  return false;
}

// A face with three fathers is a triangle. One such face around the node outside _Faces is enough;
// those inside the domain do not count.
bool VyrQelStTopologicalCleanUp::HasOuterTriangle(VyrQelStObject* node) const
{
  VyrQelStListOfObjects around(10);
  node->GetAllElements(around);
  for (VyrQelStObject* face : around)
    if (face->GetDimension() == 2 && face->GetNbOfFathers() == 3 && !_Faces->IsIn(face))
      return true;
  return false;
}

// ---- Entry points ------------------------------------------------------------------------------

HRESULT VyrQelStTopologicalCleanUp::CleanUpPartition(VyrIQelStPartition* partition, int& attempted, int& executed,
                                                     int level)
{
  // Up to three stages follow: the partition as one domain, the domains detected in it, then the
  // remeshing of domains. The counters are cleared before the argument checks, so the caller can
  // read them after an error too.
  attempted = executed = 0;
  if (!partition || partition->GetDimension() != 2)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return S_OK;

  const int regularity = studio->GetOptimizeRegularity();
  std::unique_ptr<VyrQelStStack, StackDeleter> stack;
  // In this method only level 0 with a regularity of at least 1 gets a stack, and without one
  // CleanDomains leaves out its extra sweeps over irregular nodes.
  if (level == 0 && regularity >= 1)
  {
    VyrQelStStack* created = nullptr;
    studio->CreateStack(created);
    if (!created)
      return E_OUTOFMEMORY;
    stack.reset(created);
  }
  const VyrQelStQualityFilter filter = kBad;

  // The partition may be treated as one domain when its support is another partition whose
  // GetNumberOf(2) is at least as high: 40 against 60 is allowed, 70 against 60 is not.
  VyrIQelStPartition* support = partition->GetSupport(partition);
  const bool wholeAllowed =
      support && support != partition && partition->GetNumberOf(2) <= support->GetNumberOf(2);

  HRESULT result = S_OK;
  VyrQelStTopologicalCleanUp cleanUp(studio);
  if (CleanAllDomains() && wholeAllowed)
  {
    // CleanDomains sets its counters to 0 on entry, so each stage counts into locals that are
    // added to the totals; passing the totals themselves would lose the counts of the stage
    // before.
    int a = 0;
    int e = 0;
    result = cleanUp.CleanDomains(partition, a, e, &filter, 0, 1, 0, nullptr);
    attempted += a;
    executed += e;
  }
  if (SUCCEEDED(result))
  {
    int a = 0;
    int e = 0;
    result = cleanUp.CleanDomains(partition, a, e, &filter, 1, 0, regularity, stack.get());
    attempted += a;
    executed += e;
  }
  stack.reset();
  if (FAILED(result))
    return result;

  if (NoRemeshElements())
    return S_OK;
  // Remeshing needs level 2 or more, no editing mode and a partition that is its own support, the
  // opposite of what the whole-partition stage asks for.
  if (level < 2 || studio->GetEditingMode() || studio->GetSupport(partition) != partition)
    return S_OK;
  int a = 0;
  int e = 0;
  result = cleanUp.RemeshDomains(partition, a, e, &filter, 1, regularity, 1, 1);
  attempted += a;
  executed += e;
  return FAILED(result) ? result : S_OK;
}

// Does the first two stages of CleanUpPartition with the caller's filter, smoothing and stack, and
// has no remeshing stage. A failure of the whole-partition pass ends it, with the counts of that
// pass kept.
HRESULT VyrQelStTopologicalCleanUp::OptimizePartition(VyrIQelStPartition* partition, int& attempted, int& executed,
                                                      const VyrQelStQualityFilter* filter, int smoothing,
                                                      int weighting, VyrQelStStack* stack)
{
  attempted = executed = 0;
  if (!partition || partition->GetDimension() != 2)
    return E_INVALIDARG;
  VyrIQelStPartition* support = partition->GetSupport(partition);
  const bool wholeAllowed =
      support && support != partition && partition->GetNumberOf(2) <= support->GetNumberOf(2);
  if (CleanAllDomains() && wholeAllowed)
  {
    int a = 0;
    int e = 0;
    const HRESULT whole = CleanDomains(partition, a, e, filter, 0, 1, 0, nullptr);
    attempted += a;
    executed += e;
    if (FAILED(whole))
      return whole;
  }
  int a = 0;
  int e = 0;
  const HRESULT result = CleanDomains(partition, a, e, filter, smoothing, 0, weighting, stack);
  attempted += a;
  executed += e;
  return result;
}

// Each domain passes the same gates: SetCurrentDomain, EvaluateDomain giving at least 2,
// ValidateDomain giving 4, then ExecuteDomain. The attempted count rises after the evaluation and
// the executed count with ExecuteDomain, so executed is at most attempted.
HRESULT VyrQelStTopologicalCleanUp::CleanDomains(VyrIQelStPartition* partition, int& attempted, int& executed,
                                                 const VyrQelStQualityFilter* filter, int smoothing,
                                                 int wholePartition, int weighting, VyrQelStStack* stack)
{
  attempted = executed = 0;
  if (!partition || partition->GetDimension() != 2)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return S_OK;
  // The work is done by a separate object, so the domains and state of this one stay as they are.
  // The method is carried over from this object, while the weighting comes from the argument.
  VyrQelStTopologicalCleanUp local(studio);
  VYR_TRY(local.InitWorkStudio());
  local._Weighting = weighting;
  local._Method = _Method;

  int count = 0;
  VyrQelStCleanUpDomain** records = nullptr;
  VYR_TRY(local.DetectDomains(partition, count, records, nullptr, nullptr, wholePartition));
  // Without detected domains there is still work when a stack is given, since the sweeps look for
  // domains around single nodes.
  if (count == 0 && !stack)
    return S_OK;
  if (!wholePartition)
    VYR_TRY(local.RefineDomains(count, records));

  // The records are taken from _Domains after the refinement, not from count and records. Looping
  // over a copy keeps the iteration valid if a call inside it alters the vector.
  const std::vector<VyrQelStCleanUpDomain*> domains(local._Domains);
  for (VyrQelStCleanUpDomain* record : domains)
  {
    local.SetCurrentDomain(record);
    if (local.EvaluateDomain(1, 1) >= 2)
    {
      ++attempted;
      if (local.ValidateDomain(0, 1, filter, smoothing) == 4)
      {
        const HRESULT done = local.ExecuteDomain(nullptr);
        ++executed;
        if (FAILED(done))
          return done;
      }
    }
    ClearDomainRecord(record);
  }

  // There are at most two sweeps, and the second takes place only if the first executed something.
  // Each sweep loads the nodes of the partition anew.
  for (int sweep = 0; stack && sweep < 2; ++sweep)
  {
    int executedInSweep = 0;
    for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
      stack->PushTop(node);
    while (stack->GetNumberOfObjects() > 0)
    {
      auto* node = static_cast<VyrQelStNode*>(stack->PopBottom());
      // The stack is also handed to ExecuteDomain, so the partition and the irregularity are
      // tested when a node is popped, not when it is pushed: an earlier execution may have made
      // the node regular in the meantime.
      if (!node || node->GetPartition() != partition ||
          VyrQelStCleanUpServices::Irregularity(node, nullptr) == 0)
        continue;
      std::vector<VyrQelStCleanUpDomain*> seeded;
      if (FAILED(local.SeededDomains(node, seeded)))
        continue;
      for (VyrQelStCleanUpDomain* record : seeded)
      {
        local.SetCurrentDomain(record);
        if (local.EvaluateDomain(1, 1) < 2)
          continue;
        ++attempted;
        if (local.ValidateDomain(0, 1, filter, smoothing) != 4)
          continue;
        // A failed execution counts too: it may fail after the studio was changed (a refused
        // export, a stop request of the debugger). It ends this node's domains only.
        const HRESULT done = local.ExecuteDomain(stack);
        ++executed;
        ++executedInSweep;
        if (FAILED(done))
          break;
      }
      // These records belong to this loop, not to local._Domains, and all of them are deleted,
      // including those that the break passed over.
      for (VyrQelStCleanUpDomain* record : seeded)
        delete record;
    }
    if (executedInSweep == 0)
      break;
  }
  return S_OK;
}

// Detects the domains around a single node. The caller owns the records in the vector and deletes
// them; just the array that carried them is freed here.
HRESULT VyrQelStTopologicalCleanUp::SeededDomains(VyrQelStNode* node, std::vector<VyrQelStCleanUpDomain*>& records)
{
  records.clear();
  VyrIQelStPartition* partition = node ? node->GetPartition() : nullptr;
  if (!partition)
    return E_INVALIDARG;
  VyrQelStListOfObjects seeds(1);
  seeds.Add(node);
  int count = 0;
  VyrQelStCleanUpDomain** found = nullptr;
  const HRESULT result = DetectDomains(partition, count, found, &seeds, nullptr, 0);
  for (int i = 0; found && i < count; ++i)
    records.push_back(found[i]);
  delete[] found;
  return result;
}

// Detects and evaluates the domains around the node and counts their faces, without validating or
// executing a domain. A failed detection is reported at the end, after the records were counted
// and deleted.
HRESULT VyrQelStTopologicalCleanUp::AnalyseNode(VyrQelStNode* node, int& nbDomains, int& regular, int& irregular,
                                                int& cannotClean, int show, int weighting)
{
  nbDomains = regular = irregular = cannotClean = 0;
  if (!node || !node->GetPartition())
    return E_INVALIDARG;
  VyrIQelStudio* studio = node->GetPartition()->GetStudio();
  if (!studio)
    return VYR_FAIL("the node's partition has no studio");
  VyrQelStTopologicalCleanUp cleanUp(studio);
  cleanUp._Weighting = weighting;
  VYR_TRY(cleanUp.InitWorkStudio());
  std::vector<VyrQelStCleanUpDomain*> records;
  const HRESULT result = cleanUp.SeededDomains(node, records);
  nbDomains = static_cast<int>(records.size());
  for (std::size_t i = 0; i < records.size(); ++i)
  {
    cleanUp.SetCurrentDomain(records[i]);
    cleanUp.EvaluateDomain(1, 1);
    int r = 0;
    int ir = 0;
    int c = 0;
    cleanUp.CountDomainFaces(records[i], r, ir, c, show, static_cast<int>(i));
    regular += r;
    irregular += ir;
    cannotClean += c;
  }
  for (VyrQelStCleanUpDomain* record : records)
    delete record;
  return FAILED(result) ? result : S_OK;
}

HRESULT VyrQelStTopologicalCleanUp::AnalyseFace(VyrQelStFace* face, VyrQelStTopologicalCleanUp*& cleanUp, int show,
                                                int weighting)
{
  if (!face)
    return E_INVALIDARG;
  // A null cleanUp is replaced by a new object that the caller then owns and can pass in again for
  // the next face. The weighting is applied when the object is created here, not when one is
  // passed in.
  if (!cleanUp)
  {
    VyrIQelStPartition* partition = face->GetPartition();
    VyrIQelStudio* studio = partition ? partition->GetStudio() : nullptr;
    if (!studio)
      return VYR_FAIL("the face's partition has no studio");
    cleanUp = new (std::nothrow) VyrQelStTopologicalCleanUp(studio);
    if (!cleanUp)
      return E_OUTOFMEMORY;
    cleanUp->_Weighting = weighting;
  }
  VyrQelStCleanUpDomain* record = nullptr;
  int index = -1;
  const HRESULT found = cleanUp->FindDomainOfFaceForEdit(face, record, index);
  if (FAILED(found))
    return found;
  // A face without a domain is an ordinary outcome, told apart from an error by S_FALSE.
  if (!record)
    return S_FALSE;
  cleanUp->SetCurrentDomain(record);
  cleanUp->EvaluateDomain(1, 1);
  if (show && cleanUp->_Studio && cleanUp->_Studio->GetVisu())
  {
    int colour = kIrregular;
    if (record->_Kind == 1)
      colour = cleanUp->_State == 2 ? kCanClean : kCannotClean;
    else if (record->_Kind == 2)
      colour = kEqualSides;
    cleanUp->ShowDomain(record, colour, index);
  }
  return S_OK;
}

// A dry run of the domain clean-up: it detects, refines, evaluates and validates, but does not
// execute. The optimisable count adds up faces, not domains: two domains of 6 and 9 faces that
// pass give 15.
HRESULT VyrQelStTopologicalCleanUp::AnalysePartition(VyrIQelStPartition* partition, int& nbDomains, int& regular,
                                                     int& irregular, int& cannotClean, int& optimisable, int show,
                                                     int weighting)
{
  nbDomains = regular = irregular = cannotClean = optimisable = 0;
  if (!partition || partition->GetDimension() != 2)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition has no studio");
  VyrQelStTopologicalCleanUp cleanUp(studio);
  cleanUp._Weighting = weighting;
  VYR_TRY(cleanUp.InitWorkStudio());
  int count = 0;
  VyrQelStCleanUpDomain** records = nullptr;
  VYR_TRY(cleanUp.DetectDomains(partition, count, records, nullptr, nullptr, 0));
  VYR_TRY(cleanUp.RefineDomains(count, records));
  const std::vector<VyrQelStCleanUpDomain*> domains(cleanUp._Domains);
  nbDomains = static_cast<int>(domains.size());
  for (std::size_t i = 0; i < domains.size(); ++i)
  {
    VyrQelStCleanUpDomain* record = domains[i];
    cleanUp.SetCurrentDomain(record);
    const int state = cleanUp.EvaluateDomain(1, 1);
    int r = 0;
    int ir = 0;
    int c = 0;
    cleanUp.CountDomainFaces(record, r, ir, c, show, static_cast<int>(i));
    regular += r;
    irregular += ir;
    cannotClean += c;
    // The same tests as in CleanDomains, with the filter and the smoothing of 1 that
    // CleanUpPartition uses for its detected domains; changing one place alone would make the
    // forecast differ from the clean-up.
    if (state >= 2 && cleanUp.ValidateDomain(0, 1, &kBad, 1) == 4)
      optimisable += record->_Faces->GetNumberOf();
  }
  return S_OK;
}

// Stops at the first execution that fails and returns its code, still deleting the records. Any
// success code of the detection becomes S_OK, and a domain that fails validation is displayed
// instead of executed.
HRESULT VyrQelStTopologicalCleanUp::OptimizeNode(VyrQelStNode* node, const VyrQelStQualityFilter* filter,
                                                 int smoothing, int weighting)
{
  if (!node || !node->GetPartition())
    return E_INVALIDARG;
  VyrIQelStudio* studio = node->GetPartition()->GetStudio();
  if (!studio)
    return VYR_FAIL("the node's partition has no studio");
  VyrQelStTopologicalCleanUp cleanUp(studio);
  cleanUp._Weighting = weighting;
  VYR_TRY(cleanUp.InitWorkStudio());
  std::vector<VyrQelStCleanUpDomain*> records;
  HRESULT result = cleanUp.SeededDomains(node, records);
  if (SUCCEEDED(result))
    result = S_OK;
  for (VyrQelStCleanUpDomain* record : records)
  {
    cleanUp.SetCurrentDomain(record);
    if (cleanUp.EvaluateDomain(1, 1) < 2)
      continue;
    if (cleanUp.ValidateDomain(0, 1, filter, smoothing) == 4)
    {
      const HRESULT done = cleanUp.ExecuteDomain(nullptr);
      if (FAILED(done))
      {
        result = done;
        break;
      }
    }
    else
      cleanUp.ShowRejected();
  }
  for (VyrQelStCleanUpDomain* record : records)
    delete record;
  return result;
}

// Keeps a clean-up object from call to call as AnalyseFace does, but sets the weighting each time.
// S_FALSE means that no domain was found; S_OK with executed at 0 means that a record was found
// but nothing was executed.
HRESULT VyrQelStTopologicalCleanUp::OptimizeFace(VyrQelStFace* face, VyrQelStTopologicalCleanUp*& cleanUp,
                                                 int& attempted, int& executed, const VyrQelStQualityFilter* filter,
                                                 int smoothing, int weighting)
{
  attempted = executed = 0;
  if (!face)
    return E_INVALIDARG;
  if (!cleanUp)
  {
    VyrIQelStPartition* partition = face->GetPartition();
    VyrIQelStudio* studio = partition ? partition->GetStudio() : nullptr;
    if (!studio)
      return VYR_FAIL("the face's partition has no studio");
    cleanUp = new (std::nothrow) VyrQelStTopologicalCleanUp(studio);
    if (!cleanUp)
      return E_OUTOFMEMORY;
  }
  cleanUp->_Weighting = weighting;
  cleanUp->_TraceGrid = 0;
  int index = -1;
  VyrQelStCleanUpDomain* record = cleanUp->FindDomainOfFace(face, index);
  if (!record)
    return S_FALSE;
  if (record->_Faces->IsIn(face))
  {
    ++attempted;
    cleanUp->SetCurrentDomain(record);
    cleanUp->_TraceGrid = 1;
    if (cleanUp->EvaluateDomain(1, 1) >= 2 && cleanUp->ValidateDomain(0, 1, filter, smoothing) == 4)
    {
      // The order matters: EraseDomain walks the face and contour lists that ClearDomainRecord
      // empties, and the display is removed before ExecuteDomain commits the new mesh.
      cleanUp->EraseDomain(record);
      ClearDomainRecord(record);
      VYR_TRY(cleanUp->ExecuteDomain(nullptr));
      ++executed;
    }
  }
  if (executed == 0)
    cleanUp->ShowRejected();
  return S_OK;
}

// ---- Visualisation -----------------------------------------------------------------------------

void VyrQelStTopologicalCleanUp::ShowDomain(VyrQelStCleanUpDomain* record, int colour, int label)
{
  VyrQelStVisu* visu = _Studio ? _Studio->GetVisu() : nullptr;
  if (!visu || !record)
    return;
  for (VyrQelStObject* face : *record->_Faces)
    visu->ShowObject(face, colour, label, 0, 0);
  // Corner positions are indices into _Contour, and one outside the list is passed over. Corners
  // are drawn after the faces in their own colour: an angle of 270 degrees is reflex, one of
  // exactly 180 is not.
  for (int k = 0; k < record->_NbCorners; ++k)
  {
    const int position = record->_CornerPositions[k];
    if (position < 0 || position >= record->_Contour->GetNumberOf())
      continue;
    const int cornerColour = record->_CornerAngles[k] > 180.0 ? kReflexCorner : kCanClean;
    visu->ShowObject((*record->_Contour)[position], cornerColour, -1, 0, 0);
  }
}

void VyrQelStTopologicalCleanUp::EraseDomain(VyrQelStCleanUpDomain* record)
{
  VyrQelStVisu* visu = _Studio ? _Studio->GetVisu() : nullptr;
  if (!visu || !record)
    return;
  for (VyrQelStObject* face : *record->_Faces)
    visu->EraseObject(face);
  for (int k = 0; k < record->_NbCorners; ++k)
    if (record->_CornerPositions[k] >= 0 && record->_CornerPositions[k] < record->_Contour->GetNumberOf())
      visu->EraseObject((*record->_Contour)[record->_CornerPositions[k]]);
}

// Shows the faces of the work partition, not those of the partition being cleaned, so nothing is
// drawn before a work partition exists.
void VyrQelStTopologicalCleanUp::ShowRejected()
{
  VyrQelStVisu* visu = _Studio ? _Studio->GetVisu() : nullptr;
  if (!visu || !_WorkPartition)
    return;
  for (VyrQelStObject* face = _WorkPartition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    visu->ShowObject(face, kRejected, -1, 0, 0);
}

// Puts all faces of the record under one heading, chosen by its kind: 0 is irregular, 1 is regular
// or not cleanable depending on _State, others are regular. A record of 12 faces with kind 1 and
// _State 1 gives cannotClean = 12 and 0 for the other two. The domain must have been evaluated
// first, since _State belongs to the current one.
void VyrQelStTopologicalCleanUp::CountDomainFaces(VyrQelStCleanUpDomain* record, int& regular, int& irregular,
                                                  int& cannotClean, int show, int label)
{
  regular = irregular = cannotClean = 0;
  if (!record || !_Partition || !_Studio)
    return;
  const int n = record->_Faces->GetNumberOf();
  int colour = kIrregular;
  if (record->_Kind == 0)
    irregular = n;
  else if (record->_Kind == 1)
  {
    if (_State == 2)
    {
      regular = n;
      colour = kCanClean;
    }
    else
    {
      cannotClean = n;
      colour = kCannotClean;
    }
  }
  else
  {
    regular = n;
    colour = kEqualSides;
  }
  if (show)
    ShowDomain(record, colour, label);
}
