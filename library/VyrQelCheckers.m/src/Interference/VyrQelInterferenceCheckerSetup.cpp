// The interference checker's construction, options, selection of the checked parts, sizes and
// search grid, and its emptying.
#include "VyrQelInterferenceChecker.h"

#include "VyrFillDictionary.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathTransformation.h"
#include "VyrQelBasicTria.h"
#include "VyrQelCheckerServices.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelEventsServices.h"
#include "VyrQelFreeFaces.h"
#include "VyrQelGrid.h"
#include "VyrQelInterferenceZone.h"
#include "VyrQelInterferencePointPool.h"
#include "VyrQelListOfPath.h"
#include "VyrQelManagerBasicTria.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelPath.h"
#include "VyrQelThicknessModelManager.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWorkAccess.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <algorithm>
#include <new>

VYR_DEFINE_CLASS(VyrQelInterferenceChecker, VyrIQelMeshListener);
VYR_REGISTER_BOA(VyrIQelMeshListener, VyrQelInterferenceChecker);

namespace
{
// Work marks of a part: 0 is out of the check, 1 is checked, 2 is checked and passed the display
// filter, 3 is a thickness solid. The order matters, since SelectParts tests the range from 1 up
// to but not including 3.
constexpr int kWorked = 1;
constexpr int kReported = 2;
constexpr int kThicknessSolid = 3;
// Upper limit on cells handed to the grid, equal to 256 x 256 x 256.
constexpr int kMaxGridCells = 16777216;
// The tolerance follows the cell size: a cell of 5.0 gives an epsilon of 0.000005.
constexpr double kEpsilonRatio = 1e-6;

int CountElements(VyrIQelMeshPart* part)
{
  int count = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    if (element)
      ++count;
  return count;
}

// A thickness solid stands for the volume of its shell, which a penetration may hold whole: every
// face of it is drawn, not only the skin of its layer. The shared-face table draws a face common to
// two of them once.
void ShowEveryFace(VyrIQelMeshPart* part)
{
  // A set bit in the mask hides a face, so 0 leaves all of them free. SizeSharedFaceTable reads
  // the same mask.
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    element->SetFaceMask(0);
}
}  // namespace

// A negative count or a null array gives zero managers, and the loops over managers then do
// nothing. A reference is taken on each non-null manager and given back by the destructor.
VyrQelInterferenceChecker::VyrQelInterferenceChecker(int nbManagers, VyrIQelMeshManager* const* managers,
                                                     const VyrQelListOfPath* placements)
    : _nbManagers(nbManagers > 0 && managers ? nbManagers : 0)
{
  // The switch objects are built at the first construction and shared by later checkers. A switch
  // that is off leaves the member's initial value alone.
  static const VyrSwitch verboseOff("VyrQelInterferenceCheckVerboseOFF");
  static const VyrSwitch linearized("VyrQelLinearizedInterferenceCheck");
  static const VyrSwitch sharedFace("VyrQelSharedFaceCheck");
  static const VyrSwitch newPenetrationOff("VyrQelNewPenetrationCheckOFF");
  static const VyrSwitch selfIntersections("VyrQelComputeSelfIntersectionsON");
  if (verboseOff.IsOn())
    _verbose = 0;
  if (linearized.IsOn())
    _linearizedCheck = 1;
  if (sharedFace.IsOn())
    _sharedFaceCheck = 1;
  if (newPenetrationOff.IsOn())
    _newPenetrationCheck = 0;
  if (selfIntersections.IsOn())
    _autoIntersection = 1;
  VyrQelCheckerServices::ResetBox(_previousBox);
  VyrQelCheckerServices::ResetBox(_newBox);

  // The tessellation buffers grow to the largest element once and are reused.
  _tessellation.points.reserve(3 * 3 * VyrQelElement::kMaxNodes);
  _tessellation.triangles.reserve(3 * 2 * VyrQelElement::kMaxNodes);
  _pointNodes.reserve(3 * VyrQelElement::kMaxNodes);

  // One slot more than there are managers, left null. Empty restores the placements to this same
  // length.
  _managers.assign(static_cast<std::size_t>(_nbManagers) + 1, nullptr);
  _placements.assign(static_cast<std::size_t>(_nbManagers) + 1, nullptr);
  for (int i = 0; i < _nbManagers; ++i)
  {
    VyrIQelMeshManager* manager = managers[i];
    _managers[static_cast<std::size_t>(i)] = manager;
    if (manager)
      manager->AddRef();
    if (!placements || i >= placements->Size())
      continue;
    // The path list counts from 1, the managers from 0: manager 0 takes path 1.
    const VyrQelPath* path = (*placements)[i + 1];
    if (!path)
      continue;
    auto placement = std::make_unique<VyrMathTransformation>();
    // A failed or identity transformation leaves the slot null, which the rest of the class reads
    // as no placement. Otherwise ownership passes to the slot, and the destructor deletes it.
    if (SUCCEEDED(path->GetTransformation(*placement)) && !placement->IsIdentity())
      _placements[static_cast<std::size_t>(i)] = placement.release();
  }
}

VyrQelInterferenceChecker::~VyrQelInterferenceChecker()
{
  // Empty goes first: it deletes the thickness placements beyond the managers' slots and shortens
  // the array, so the loop below meets just the placements made by the constructor.
  Empty();
  for (VyrMathTransformation* placement : _placements)
    delete placement;
  for (VyrIQelMeshManager* manager : _managers)
    if (manager)
      manager->Release();
}

void VyrQelInterferenceChecker::SetMap(VyrQelMapPtrToPtr* map)
{
  // A null argument leaves the earlier map in place; it does not clear it.
  if (map)
    _referenceMap = map;
}

// Answers 1 when the mesh of each manager has its part, element and node work slots available, and
// 0 at the first refusal. Initialize calls Empty beforehand, so the accesses of a former run are
// already destroyed when this asks.
int VyrQelInterferenceChecker::IsPossible()
{
  for (int i = 0; i < _nbManagers; ++i)
  {
    VyrIQelMeshManager* manager = _managers[static_cast<std::size_t>(i)];
    VyrIQelMesh* mesh = manager ? manager->GetMesh() : nullptr;
    for (VyrQelWorkType slot : {VyrQelMeshPartWork, VyrQelElementWork, VyrQelNodeWork})
      if (!VyrQelWorkAccess::IsAvailable(mesh, slot))
        return 0;
  }
  return 1;
}

// The map leads from the part's mesh to a reference manager, and the counterpart is the part at
// the same position there: the third part of one list answers to the third of the other. This
// relies on both managers listing their parts in the same order.
VyrIQelMeshPart* VyrQelInterferenceChecker::GetReferenceMeshPart(VyrIQelMeshPart* part)
{
  if (!_referenceMap || !part)
    return nullptr;
  VyrIQelMesh* mesh = part->GetMesh();
  void* found = nullptr;
  if (!mesh || _referenceMap->Lookup(mesh, found) < 0 || !found)
    return nullptr;
  VyrIQelMeshManager* referenceManager = VyrQelMeshManagerServices::GetManagerFrom(static_cast<VyrBaseUnknown*>(found));
  VyrIQelMeshManager* ownManager = part->GetMeshManager();
  if (!referenceManager || !ownManager)
    return nullptr;
  VyrQelListOfMeshPart own;
  VyrQelListOfMeshPart reference;
  ownManager->GetMeshParts(own);
  referenceManager->GetMeshParts(reference);
  const int position = own.Locate(part);
  // Lists of different length cannot be matched by position, and a position below 1 means the part
  // was not located.
  if (own.Size() != reference.Size() || position < 1)
    return nullptr;
  return reference[position];
}

VyrIQelMeshPart* VyrQelInterferenceChecker::ReferenceOrSelf(VyrIQelMeshPart* part)
{
  VyrIQelMeshPart* reference = GetReferenceMeshPart(part);
  return reference ? reference : part;
}

VyrQelWorkAccess* VyrQelInterferenceChecker::PartAccess(VyrIQelMesh* mesh) const
{
  // _works holds three accesses per entry of _workMeshes, in the order part, element, node. The
  // part access of entry 1 is therefore at index 3. Whatever adds a mesh must add its three
  // accesses in that order.
  for (std::size_t i = 0; i < _workMeshes.size(); ++i)
    if (_workMeshes[i] == mesh)
      return _works[3 * i].get();
  return nullptr;
}

// Option 1 leaves connection parts out, option 2 keeps nothing else, and other values let all
// parts through. A null part counts as not being a connection.
bool VyrQelInterferenceChecker::PassesConnections(VyrIQelMeshPart* part) const
{
  const bool connection = part && part->IsATypeOf("Connection");
  if (_connections == 1)
    return !connection;
  if (_connections == 2)
    return connection;
  return true;
}

VyrMathTransformation* VyrQelInterferenceChecker::TransformationOf(VyrIQelMesh* mesh)
{
  // The first slot holding the mesh answers, so a mesh listed under several placements gets the
  // first of them.
  for (std::size_t i = 0; i < _meshes.size(); ++i)
    if (_meshes[i] == mesh)
      return i < _placements.size() ? _placements[i] : nullptr;
  return nullptr;
}

// The work mark of every part of mesh `meshIndex`, the checked-part lists and the element counts.
int VyrQelInterferenceChecker::SelectParts(int meshIndex, VyrQelListOfMeshPart& importParts)
{
  VyrIQelMesh* mesh = _meshes[static_cast<std::size_t>(meshIndex)];
  // A thickness mesh is the mesh of its model's manager.
  VyrIQelMeshManager* manager = meshIndex < _nbManagers ? _managers[static_cast<std::size_t>(meshIndex)]
                                                        : VyrQelMeshManagerServices::GetManagerFrom(mesh);
  VyrQelListOfMeshPart parts;
  if (manager)
    manager->GetMeshParts(parts);
  const VyrMathTransformation* placement = _placements[static_cast<std::size_t>(meshIndex)];
  VyrQelWorkAccess* access = PartAccess(mesh);
  if (!access)
    return 0;
  // The new marks are gathered here and written back after the loop, one entry per part, including
  // parts whose mark does not change.
  std::vector<int> works;
  VyrQelListOfMeshPart selected;
  for (VyrIQelMeshPart* part : parts)
  {
    VyrIQelMeshPart* reference = ReferenceOrSelf(part);
    int work = access->GetWork(part);
    if (work == kWorked)
    {
      // Activity is judged on the reference part when there is one, otherwise on the part itself.
      if (_activeOnly && !(reference && reference->IsActive()))
        work = 0;
      if (!PassesConnections(part))
        work = 0;
      if (work == kWorked)
      {
        const int count = CountElements(part);
        // _nbElements counts the elements to check, while _totalElements also takes in those of
        // the thickness solids and later sizes the bucket arrays.
        _nbElements += count;
        _totalElements += count;
        // A hidden part stays an obstacle; so does a part whose show mode cannot be read.
        int shown = 0;
        // The show mode is asked for only under the shown-only option. Without that option a part
        // that passed the earlier filters becomes 2; with it, a hidden part stays at 1.
        if (!_shownOnly || (SUCCEEDED(VyrQelEventsServices::GetShowMode(reference, nullptr, shown)) && shown == 1))
          work = kReported;
        VyrBaseUnknown* mesher = part->GetMesher();
        if (mesher && mesher->IsAKindOf("VyrQelZKTImportMesher") && importParts.AppendUnique(part))
          if (VyrIQelMeshPart* solid = Get3DMeshPart(part))
          {
            importParts.AppendUnique(solid);
            // Gives back the reference that Get3DMeshPart handed over.
            solid->Release();
          }
      }
    }
    else if (work == kThicknessSolid)
      _totalElements += CountElements(part);
    works.push_back(work);
    // A part already raised to 2 through an earlier slot of the same mesh skips the filters above
    // but is listed again here, this time with the placement of the present slot.
    if (work == kWorked || work == kReported)
    {
      _checkedParts.Append(part);
      // The list owns a copy of the placement, deleted in Empty. A null is appended when there is
      // none, so that the four lists keep matching positions, as CheckThickness needs.
      _checkedPlacements.Append(placement ? new VyrMathTransformation(*placement) : nullptr);
      _referenceParts.Append(reference);
      _checkedWorks.Append(work);
    }
    if (work >= kWorked && work < kThicknessSolid)
      selected.Append(part);
    else if (work == kThicknessSolid)
      ShowEveryFace(part);
  }
  if (!selected.IsEmpty())
    VyrQelFreeFaces::ComputeGlobal(selected, 0);
  // works counts from 0 and parts from 1, so works[0] belongs to parts[1].
  for (std::size_t k = 0; k < works.size(); ++k)
    access->SetWork(parts[static_cast<int>(k) + 1], works[k]);
  return 0;
}

// Prepares a run in a fixed order: slots and marks, thickness meshes, part selection, sizes, then
// grid and pools. Returns 0 when ready, -1 when slots are unavailable, nothing is left to check or
// the sizes are inconsistent, and E_OUTOFMEMORY when the shared-face table cannot be allocated.
int VyrQelInterferenceChecker::Initialize(int nbParts, VyrIQelMeshPart* const* parts)
{
  Empty();
  if (!IsPossible())
    return -1;
  _nbElements = 0;
  _totalElements = 0;

  // A count of zero or a null array selects all parts.
  const bool allParts = nbParts == 0 || !parts;
  for (int i = 0; i < _nbManagers; ++i)
  {
    VyrIQelMeshManager* manager = _managers[static_cast<std::size_t>(i)];
    VyrIQelMesh* mesh = manager ? manager->GetMesh() : nullptr;
    // Null and repeated meshes are stored too, so that an index means the same thing in _managers,
    // _meshes and _placements. The reference taken here is released in Empty.
    _meshes.push_back(mesh);
    if (mesh)
      mesh->AddRef();
    bool seen = false;
    for (int j = 0; j < i; ++j)
      seen = seen || _meshes[static_cast<std::size_t>(j)] == mesh;
    // A repeated mesh shares the work accesses of its first appearance; a second set would reset
    // the marks of the same parts.
    if (!mesh || seen)
      continue;
    _workMeshes.push_back(mesh);
    for (VyrQelWorkType slot : {VyrQelMeshPartWork, VyrQelElementWork, VyrQelNodeWork})
      _works.push_back(std::make_unique<VyrQelWorkAccess>(mesh, slot));
    const std::size_t first = _works.size() - 3;
    _works[first]->InitializeAsInt(allParts ? kWorked : 0);
    _works[first + 1]->InitializeAsPointer(nullptr);
    _works[first + 2]->InitializeAsPointer(nullptr);
  }
  if (!allParts)
    for (int k = 0; k < nbParts; ++k)
      if (VyrIQelMeshPart* part = parts[k])
      {
        _partsGiven.Append(part);
        // A given part whose mesh belongs to none of the managers finds no access: it is
        // remembered in _partsGiven but gets no mark.
        if (VyrQelWorkAccess* access = PartAccess(part->GetMesh()))
          access->SetWork(part, kWorked);
      }

  // This must precede the selection loop: it appends the solid meshes to _meshes, so the loop
  // visits them too, and SelectParts looks up the solids of imported parts.
  if (_thicknessCheck)
    CreateThicknessMesh(_newPenetrationCheck ? 0 : 1);

  for (int i = 0; i < static_cast<int>(_meshes.size()); ++i)
    if (_meshes[static_cast<std::size_t>(i)])
      SelectParts(i, _importParts);
  if (_nbElements < 1)
    return -1;

  double minimum = 0.0;
  double maximum = 0.0;
  double average = 0.0;
  VyrQelCheckerServices::GetMeshSizes(static_cast<int>(_meshes.size()), _meshes.data(), minimum, maximum, average,
                                      2, 1);
  // Written as a negated chain so that a NaN size is refused as well: comparisons with NaN are
  // false, and the negation makes the test succeed.
  if (!(0.0 <= minimum && minimum <= average && average <= maximum))
    return -1;
  _minSize = minimum;
  _cellSize = average;
  // The penetration checker's road uses the part lists and not the search grid, so the grid,
  // buckets and pools are not built for it.
  if (ThePenetrationCheckerChecks())
    return 0;

  static const VyrSwitch gridRatio("VyrQeGridSizeRatio");
  if (gridRatio.IsOn())
    _cellSize *= gridRatio.DoubleValue(1.0);
  // Computed after the ratio is applied. An average size of 4.0 with a ratio of 0.5 gives cells of
  // 2.0 and an epsilon of 0.000002.
  _epsilon = _cellSize * kEpsilonRatio;

  double box[6];
  VyrQelCheckerServices::GetMeshBox(static_cast<int>(_meshes.size()), _meshes.data(), box, _placements.data());
  // The box holds the three minima, then the three maxima. Both ends move out by twice the largest
  // element size: with a largest size of 5, an extent of 0 to 100 becomes -10 to 110.
  for (int k = 0; k < 3; ++k)
  {
    box[k] -= 2.0 * maximum;
    box[k + 3] += 2.0 * maximum;
  }
  double sizes[3] = {_cellSize, _cellSize, _cellSize};
  _grid = std::make_unique<VyrQelGrid>(box, sizes, kMaxGridCells);

  VyrQelCheckerServices::ResetBox(_previousBox);
  VyrQelCheckerServices::ResetBox(_newBox);
  // One bucket per counted element, solids included, all empty at the start.
  _pointBuckets.assign(static_cast<std::size_t>(_totalElements), nullptr);
  _triangleBuckets.assign(static_cast<std::size_t>(_totalElements), nullptr);
  _trianglePool = std::make_unique<VyrQelManagerBasicTria>();
  _pointPool = std::make_unique<VyrQelInterferencePointPool>();

  // Mode 2 takes the faces of all working volume elements and mode 1 those of the thickness solids
  // alone. The explicit option wins over the thickness check, and the switch below overrides both
  // with 0.
  if (_sharedFaceCheck)
    _sharedFaceMode = 2;
  else if (_thicknessCheck)
    _sharedFaceMode = 1;
  static const VyrSwitch withoutSharedFaces("VyrQelWithoutSharedFaceCheck");
  if (withoutSharedFaces.IsOn())
    _sharedFaceMode = 0;
  if (_sharedFaceMode == 0)
    return 0;
  _sharedFacePool = true;
  return SizeSharedFaceTable();
}

int VyrQelInterferenceChecker::SizeSharedFaceTable()
{
  long long count = 0;
  for (VyrIQelMesh* mesh : _meshes)
  {
    if (!mesh)
      continue;
    for (VyrQelElement* element : VyrQelMeshElementIter(mesh))
    {
      const int work = VyrQelElementServices::GetPartWork(element);
      // Unselected parts have no entry in either mode; mode 1 also leaves out everything but the
      // solids.
      if (work <= 0 || (_sharedFaceMode == 1 && work != kThicknessSolid))
        continue;
      const VyrIQelConnectivity* connectivity = element->GetConnectivity();
      if (!connectivity || connectivity->GetDimension() != 3)
        continue;
      // The host's mask marks the hidden faces: the others are free.
      const unsigned mask = element->GetFaceMask();
      // Faces are read from the low six bits of the mask. For an element with six faces, a mask
      // with bits 0 and 1 set leaves four faces to count.
      for (int f = 0; f < connectivity->GetNumberOfFaces() && f < 6; ++f)
        if (!(mask & (1u << f)))
          ++count;
    }
    count /= 2;
  }
  // With nothing to share the table stays empty, and this is a success.
  if (count < 1)
    return 0;
  // A table too large for memory becomes a return code, so the exception does not leave
  // Initialize.
  try
  {
    _sharedFaces.assign(static_cast<std::size_t>(count), {});
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  return 0;
}

// Brings the checker back to its state before Initialize, which calls it first so that it can be
// run again. Managers, their placements, the reference map and the options are kept.
void VyrQelInterferenceChecker::Empty()
{
  _pointBuckets.clear();
  _triangleBuckets.clear();
  _grid.reset();
  ResetComputation();
  for (VyrIQelMesh* mesh : _meshes)
    if (mesh)
      mesh->Release();
  _meshes.clear();
  _works.clear();
  _workMeshes.clear();
  _partsGiven.RemoveAll();
  _importParts.RemoveAll();
  _checkedParts.RemoveAll();
  _referenceParts.RemoveAll();
  // These are the copies made by SelectParts. They are deleted before the list is replaced, as its
  // pointers would otherwise be lost.
  for (int i = 1; i <= _checkedPlacements.Size(); ++i)
    delete _checkedPlacements[i];
  _checkedPlacements = VyrListPtrVyrMathTransformation();
  _checkedWorks = VyrRawCollint();
  _trianglePool.reset();
  _pointPool.reset();
  _sharedFaces.clear();
  _sharedFacePool = false;
  _eventMesh = nullptr;
  _eventPlacement = nullptr;
  // The thickness meshes' placements are copies of ours; the meshes go with the thickness model.
  // The slot kept past the managers' placements must not keep a freed copy.
  for (std::size_t i = static_cast<std::size_t>(_nbManagers); i < _placements.size(); ++i)
  {
    delete _placements[i];
    _placements[i] = nullptr;
  }
  // With two managers and one solid mesh the array had four slots; the last two are cleared above
  // and the length returns to three.
  _placements.resize(static_cast<std::size_t>(_nbManagers) + 1);
  _thicknessModel.reset();
}

// -- Thickness mesh ----------------------------------------------------------------------------------

namespace
{
// The host's mark of a part that stays out of the thickness model.
bool KeptOutOfThicknessModel(VyrIQelMeshPart* part)
{
  // A null part is not held back by this test.
  return part && part->IsNotInThicknessModel() != 0;
}
}  // namespace

// Builds solids from the selected shells and appends their meshes, marks and placements to the
// checker's own arrays. With no solid produced, those arrays stay as they were.
HRESULT VyrQelInterferenceChecker::CreateThicknessMesh(int buildMapping)
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  if (_verbose > 0 && print)
    print->TraPrint("\nCreate thickness mesh...\n");
  const double cpu = VyrQelTimer(0);

  _thicknessModel = std::make_unique<VyrQelThicknessModelManager>();
  // The model receives the meshes before any solid is appended, so it sees the managers' meshes
  // alone.
  _thicknessModel->Initialize(static_cast<int>(_meshes.size()), _meshes.data(), _placements.data());
  for (int i = 0; i < static_cast<int>(_meshes.size()); ++i)
  {
    VyrIQelMesh* mesh = _meshes[static_cast<std::size_t>(i)];
    VyrIQelMeshManager* manager = i < _nbManagers ? _managers[static_cast<std::size_t>(i)] : nullptr;
    VyrQelWorkAccess* access = PartAccess(mesh);
    if (!mesh || !manager || !access)
      continue;
    // A mesh listed under several placements has one thickness model: a second solid of the same
    // shells would lie on the first and be taken for their penetration.
    const auto earlier = _meshes.begin() + i;
    if (std::find(_meshes.begin(), earlier, mesh) != earlier)
      continue;
    VyrQelListOfMeshPart parts;
    manager->GetMeshParts(parts);
    for (VyrIQelMeshPart* part : parts)
    {
      VyrIQelMeshPart* reference = GetReferenceMeshPart(part);
      // This runs before SelectParts, when the marks hold just the caller's selection. The
      // connection filter therefore has to be applied here as well; the active and shown filters
      // have not yet acted.
      if (access->GetWork(part) != kWorked || KeptOutOfThicknessModel(reference ? reference : part) ||
          !PassesConnections(part))
        continue;
      // A part the model cannot inflate is missing from the thickness check.
      _thicknessModel->AddMeshPart(part, _thicknessValue, _thicknessRatio, reference, buildMapping);
    }
  }

  int count = 0;
  VyrIQelMesh** solids = nullptr;
  VyrMathTransformation** placements = nullptr;
  _thicknessModel->GetMeshes(count, solids, placements);
  // The two arrays are freed here with delete[]; the meshes and placements they point to pass to
  // _meshes and _placements below.
  const std::unique_ptr<VyrIQelMesh*[]> ownedSolids(solids);
  const std::unique_ptr<VyrMathTransformation*[]> ownedPlacements(placements);
  if (count < 1)
    return S_OK;

  // The placements keep one slot past the meshes: the solids take the slots of their meshes.
  _placements.resize(_meshes.size());
  // With two manager meshes and one solid, the solid's mesh and placement both land at index 2,
  // and the closing null slot at index 3.
  for (int k = 0; k < count; ++k)
  {
    VyrIQelMesh* solid = solids[k];
    _workMeshes.push_back(solid);
    for (VyrQelWorkType slot : {VyrQelMeshPartWork, VyrQelElementWork, VyrQelNodeWork})
      _works.push_back(std::make_unique<VyrQelWorkAccess>(solid, slot));
    const std::size_t first = _works.size() - 3;
    // The mark 3 sends these parts through the solid branch of SelectParts, which counts their
    // elements and shows their faces but does not list them as checked parts.
    _works[first]->InitializeAsInt(kThicknessSolid);
    _works[first + 1]->InitializeAsPointer(nullptr);
    _works[first + 2]->InitializeAsPointer(nullptr);
    for (VyrQelElement* element : VyrQelMeshElementIter(solid))
      element->SetCompanion(element);
    // The reference of the array becomes the checker's.
    _meshes.push_back(solid);
    _placements.push_back(placements[k]);
  }
  _placements.push_back(nullptr);

  if (_verbose > 0 && print)
  {
    print->TraPrint("Thickness Value      = %f\n", _thicknessValue);
    print->TraPrint("Thickness Ratio      = %f\n", _thicknessRatio);
    print->TraPrint("Create thickness mesh Cpu = %f\n\n", VyrQelTimer(0) - cpu);
  }
  return S_OK;
}

int VyrQelInterferenceChecker::GetShellElements(VyrQelElement* element, VyrQelElement**& shells)
{
  // Elements outside the thickness solids, and calls made without a thickness model, answer 0 and
  // leave the shells argument untouched.
  if (!element || !shells || !_thicknessModel || VyrQelElementServices::GetPartWork(element) != kThicknessSolid)
    return 0;
  return _thicknessModel->GetShellElements(element, shells);
}

VyrIQelMesh* VyrQelInterferenceChecker::Get3DMesh(VyrIQelMesh* mesh)
{
  return mesh && _thicknessModel ? _thicknessModel->Get3DMesh(mesh) : nullptr;
}

// Besides finding the solid, this refreshes the interference states across the whole mesh that
// holds it, so a lookup also writes to elements. The caller must release the returned part.
VyrIQelMeshPart* VyrQelInterferenceChecker::Get3DMeshPart(VyrIQelMeshPart* part)
{
  if (!part || !_thicknessModel)
    return nullptr;
  VyrIQelMeshPart* solid = _thicknessModel->Get3DMeshPart(part);
  if (!solid)
    return nullptr;
  VyrIQelMesh* solidMesh = solid->GetMesh();
  if (solidMesh)
    for (VyrQelElement* element : VyrQelMeshElementIter(solidMesh))
    {
      if (VyrQelElementServices::GetPartWork(element) != kThicknessSolid)
        continue;
      VyrQelElement* first[1] = {nullptr};
      VyrQelElement** shells = first;
      // An element with no known shell keeps the state it had.
      if (_thicknessModel->GetShellElements(element, shells) < 1)
        continue;
      // The first shell gives the state: if it is flagged 2, the solid element becomes 2. A null
      // first shell sets 0.
      VyrQelElementServices::SetInterference(element, shells[0] ? VyrQelElementServices::GetInterference(shells[0]) : 0);
    }
  return solid;
}
