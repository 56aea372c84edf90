/*
 * Keeps topological features in one linked chain per type, with a head and a count for each, and
 * creates, deletes, looks up and lists them. Creation goes through a table of creator functions
 * shared by all managers, so a class must be registered before a feature of its type is requested.
 * A new feature receives the current head and then takes its place. Unlinking is left to the
 * destruction of the feature, while the counts are kept here. Apart from the chains, the manager
 * holds a stamp key that is reserved and released, and DumpFeature writes the features of one type
 * to the traces.
 */
#include "VyrQelTopFeatureManager.h"

#include "VyrQelPointOnSupport.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <array>
#include <vector>

namespace
{
// The largest 32-bit value: one more step from here wraps a key round to 0.
constexpr std::uint32_t kLastKey = 0xFFFFFFFF;

// The types in the order of the chain heads, and in the order of the counts.
constexpr std::array<VyrQelTopFeatureType, VyrQelTopFeatureManager::kNbTypes> kHeadOrder = {
    VyrQelTopFeatureTypeWork,           VyrQelTopFeatureTypeBead,        VyrQelTopFeatureTypeHalfBead,
    VyrQelTopFeatureTypeInternalContour, VyrQelTopFeatureTypeFilletLoop, VyrQelTopFeatureTypeRevolute,
    VyrQelTopFeatureTypeHybridRevolute, VyrQelTopFeatureType3DHole,      VyrQelTopFeatureTypeLogo,
    VyrQelTopFeatureTypeFlange,         VyrQelTopFeatureTypeFlangeHole,  VyrQelTopFeatureTypeDart,
    VyrQelTopFeatureTypeFilletTriTgt,   VyrQelTopFeatureTypeFilletBiTgt, VyrQelTopFeatureTypeFilletToRemove,
};
// The ranks differ from those of the heads, so an index from one table must not be used with the
// other: a bead is 1 among the heads but 3 among the counts.
constexpr std::array<VyrQelTopFeatureType, VyrQelTopFeatureManager::kNbTypes> kCountOrder = {
    VyrQelTopFeatureTypeWork,           VyrQelTopFeatureTypeInternalContour, VyrQelTopFeatureTypeFilletLoop,
    VyrQelTopFeatureTypeBead,           VyrQelTopFeatureTypeHalfBead,        VyrQelTopFeatureTypeRevolute,
    VyrQelTopFeatureTypeHybridRevolute, VyrQelTopFeatureType3DHole,          VyrQelTopFeatureTypeLogo,
    VyrQelTopFeatureTypeFlange,         VyrQelTopFeatureTypeFlangeHole,      VyrQelTopFeatureTypeDart,
    VyrQelTopFeatureTypeFilletTriTgt,   VyrQelTopFeatureTypeFilletBiTgt,     VyrQelTopFeatureTypeFilletToRemove,
};

// Gives -1 for a type that the table lacks; callers test for it before indexing unless the type is
// already known to be in the tables.
int IndexIn(const std::array<VyrQelTopFeatureType, VyrQelTopFeatureManager::kNbTypes>& order,
            VyrQelTopFeatureType type)
{
  const auto found = std::find(order.begin(), order.end(), type);
  return found == order.end() ? -1 : static_cast<int>(found - order.begin());
}

// The class made for each type, by rank in the chain heads.
std::array<VyrQelTopFeatureCreator, VyrQelTopFeatureManager::kNbTypes>& Creators()
{
  // A static local is built on first use, so a class that registers during static initialisation
  // finds the table ready, whatever the order of the translation units. The entries start out
  // null, which CreateFeature tests for.
  static std::array<VyrQelTopFeatureCreator, VyrQelTopFeatureManager::kNbTypes> creators = {};
  return creators;
}

// The count line of each type; none for work features.
const char* CountLine(VyrQelTopFeatureType type)
{
  // Each text is passed to TraPrint as the format with a single int, so it must keep exactly one
  // %d.
  switch (type)
  {
  case VyrQelTopFeatureTypeBead: return "Number of Beads             : %d\n";
  case VyrQelTopFeatureTypeHalfBead: return "Nunmer of Half Beads        : %d\n";
  case VyrQelTopFeatureTypeInternalContour: return "Number of Internal Contours : %d\n";
  case VyrQelTopFeatureTypeFilletLoop: return "Number of Fillet Loop       : %d\n";
  case VyrQelTopFeatureTypeRevolute: return "Number of Revolutes         : %d\n";
  case VyrQelTopFeatureTypeHybridRevolute: return "Number of Hybrid Revolute   : %d\n";
  case VyrQelTopFeatureType3DHole: return "Number of 3D Holes          : %d\n";
  case VyrQelTopFeatureTypeLogo: return "Number of Logos             : %d\n";
  case VyrQelTopFeatureTypeFlange: return "Number of Flanges           : %d\n";
  case VyrQelTopFeatureTypeFlangeHole: return "Number of Flange Holes      : %d\n";
  case VyrQelTopFeatureTypeDart: return "Number of Darts             : %d\n";
  case VyrQelTopFeatureTypeFilletTriTgt: return "Number of Fillet tri-tangent : %d\n";
  case VyrQelTopFeatureTypeFilletBiTgt: return "Number of Fillet bi-tangent : %d\n";
  case VyrQelTopFeatureTypeFilletToRemove: return "Number of Fillet to remove : %d\n";
  default: return nullptr;
  }
}

int NumberOfFaces(const VyrQelTopFeature* feature)
{
  int count = 0;
  // A missing skin adds nothing; one skin serving as both base and summit would be counted twice.
  for (const VyrQelTopSkin* skin : {feature->GetBaseSkin(), feature->GetSummitSkin()})
    if (skin)
      count += skin->GetNbFaces();
  return count;
}
}  // namespace

// The surface kind that a revolute lists after its counts; the revolutes define it.
const char* VyrQelTopFeatureRevoluteKindLine(const VyrQelTopFeature* revolute);

VyrQelTopFeatureManager::VyrQelTopFeatureManager(VyrQelTopManagerAlgorithms* algorithms)
    : _Algorithms(algorithms)
{
}

VyrQelTopFeatureManager::~VyrQelTopFeatureManager()
{
  // The features go first, while the heads, the counts and _Algorithms are all still in place for
  // their removal.
  DeleteAllFeatures();
  _Algorithms = nullptr;
}

bool VyrQelTopFeatureManager::RegisterFeatureClass(VyrQelTopFeatureType type, VyrQelTopFeatureCreator creator)
{
  const int index = HeadIndex(type);
  if (index < 0)
    return false;
  // Registering a type again replaces its creator, and does so for all managers.
  Creators()[index] = creator;
  return true;
}

int VyrQelTopFeatureManager::HeadIndex(VyrQelTopFeatureType type) { return IndexIn(kHeadOrder, type); }

int VyrQelTopFeatureManager::CountIndex(VyrQelTopFeatureType type) { return IndexIn(kCountOrder, type); }

VyrQelTopFeature* VyrQelTopFeatureManager::CreateFeature(VyrQelTopFeatureType type)
{
  const int head = HeadIndex(type);
  // An unknown type gives null without a report, while a known type that has no creator is
  // reported below.
  if (head < 0)
    return nullptr;
  const VyrQelTopFeatureCreator create = Creators()[head];
  if (!create)
  {
    VYR_FAIL("no class is registered for this feature type");
    return nullptr;
  }
  // The key is taken only once the feature exists: an allocation that throws consumes none.
  const std::uint32_t key = _KeyCounter + 1;
  // The old head is handed to the new feature as its neighbour in the chain. With _KeyCounter at 7
  // the feature gets key 8.
  VyrQelTopFeature* feature = create(this, _Heads[head], key);
  // From here the key is spent: if Initialize fails, the next feature still gets a new one.
  _KeyCounter = key;
  if (FAILED(feature->Initialize()))
  {
    // Taken as the head for its removal, which gives the head back to the previous one and clears
    // that one's previous link.
    _Heads[head] = feature;
    delete feature;
    return nullptr;
  }
  _Heads[head] = feature;
  // Counted only once Initialize has succeeded, so the failing path has nothing to subtract. Both
  // order tables hold the same types, so the count index is valid whenever the head index was.
  ++_Counts[CountIndex(type)];
  return feature;
}

HRESULT VyrQelTopFeatureManager::DeleteFeature(VyrQelTopFeature*& feature)
{
  if (!feature)
    return E_INVALIDARG;
  // The type is read before the delete, since it cannot be asked for afterwards. The head is not
  // set here: that belongs to the feature's own removal.
  const int count = CountIndex(feature->GetFeatureType());
  if (count >= 0)
    --_Counts[count];
  delete feature;
  feature = nullptr;
  return S_OK;
}

HRESULT VyrQelTopFeatureManager::DeleteAll(VyrQelTopFeature*& head)
{
  VyrQelTopFeature* feature = head;
  while (feature)
  {
    // Deleting unlinks the feature: its next link is gone afterwards.
    VyrQelTopFeature* next = feature->GetNext();
    // The count is found from the type of the feature itself, not from the chain it hangs in.
    const int count = CountIndex(feature->GetFeatureType());
    if (count >= 0)
      --_Counts[count];
    delete feature;
    feature = next;
  }
  head = nullptr;
  return S_OK;
}

HRESULT VyrQelTopFeatureManager::DeleteAllFeatures()
{
  for (int index = 0; index < kNbTypes; ++index)
  {
    // The head is passed as a copy, so the null written by DeleteAll lands in the copy and the
    // slot itself is cleared below.
    VyrQelTopFeature* head = _Heads[index];
    DeleteAll(head);
    _Heads[index] = nullptr;
    // The loop runs in head order, so the type is translated to its rank among the counts before
    // the reset.
    _Counts[CountIndex(kHeadOrder[index])] = 0;
  }
  return S_OK;
}

VyrQelTopFeature* VyrQelTopFeatureManager::GetFirstFeature(VyrQelTopFeatureType type) const
{
  const int index = HeadIndex(type);
  // Null stands both for an unknown type and for an empty chain.
  return index < 0 ? nullptr : _Heads[index];
}

int VyrQelTopFeatureManager::GetNumberOfFeature(VyrQelTopFeatureType type) const
{
  const int index = CountIndex(type);
  return index < 0 ? 0 : _Counts[index];
}

HRESULT VyrQelTopFeatureManager::SetFirstFeature(VyrQelTopFeatureType type, VyrQelTopFeature* feature)
{
  const int index = HeadIndex(type);
  if (index < 0)
    return E_INVALIDARG;
  // Moves the head only: links and counts stay as they are. Null is accepted and leaves the type
  // without a first feature.
  _Heads[index] = feature;
  return S_OK;
}

void VyrQelTopFeatureManager::SetFeatureKeyReserved()
{
  if (_KeyReserved)
    VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Key already reserved\"", E_FAIL);
  if (_FeatureKey == kLastKey)
    VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Max key number reached\"", E_FAIL);
  // This stamp is separate from _KeyCounter, which numbers the features. A stamp of 4 becomes 5,
  // while 0xFFFFFFFF wraps to 0 and is moved on to 1 below.
  ++_FeatureKey;
  // Every feature starts with stamp 0: after a wrap, 0 would mark them all.
  if (_FeatureKey == 0)
    _FeatureKey = 1;
  _KeyReserved = 1;
}

void VyrQelTopFeatureManager::SetFeatureKeyReleased()
{
  if (!_KeyReserved)
    VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Attempting to free unreserved key\"", E_FAIL);
  // The stamp keeps its value on release; it is the next reservation that moves it on.
  _KeyReserved = 0;
}

HRESULT VyrQelTopFeatureManager::DumpFeature(VyrQelTopFeatureType type) const
{
  if (!_Algorithms || !_Algorithms->GetTopManager())
    return E_FAIL;
  VyrTrace* reference = VyrQelTraceServices::_MshRef;
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool printing = VyrQelTopPrint::Get() != nullptr;

  const int count = GetNumberOfFeature(type);
  // Darts are the exception: their count is left out when it is zero, where the other types that
  // have a line print the 0.
  if (const char* line = CountLine(type); line && (type != VyrQelTopFeatureTypeDart || count > 0))
    reference->TraPrint(line, count);
  VyrQelTopFeature* head = GetFirstFeature(type);
  if (!head)
    return S_OK;
  if (type == VyrQelTopFeatureTypeBead && printing)
    print->TraPrint("\n---------------   Liste des Beads   ---------------\n");

  std::vector<VyrQelTopFeature*> features;
  for (VyrQelTopFeature* feature = head; feature; feature = feature->GetNext())
    features.push_back(feature);
  // Only the list of pointers is sorted, so the chain keeps its order. Features with equal tags
  // stay in chain order.
  std::stable_sort(features.begin(), features.end(),
                   [](const VyrQelTopFeature* a, const VyrQelTopFeature* b) { return a->GetTag() < b->GetTag(); });

  for (VyrQelTopFeature* feature : features)
  {
    const unsigned tag = feature->GetTag();
    const unsigned minFace = feature->GetMinFaceTag();
    const unsigned faces = static_cast<unsigned>(NumberOfFaces(feature));
    if (type == VyrQelTopFeatureTypeRevolute)
    {
      // The kind text ends the line itself, so the two formats below carry no newline.
      const char* kind = VyrQelTopFeatureRevoluteKindLine(feature);
      reference->TraPrint("Tag:%u, MinTagFace:%u, nbFaces:%u%s", tag, minFace, faces, kind);
      if (printing)
        print->TraPrint("Tag: %u, MinTagFace: %u, nbFaces: %u%s", tag, minFace, faces, kind);
    }
    else
    {
      reference->TraPrint("Tag:%u, MinTagFace:%u, nbFaces:%u\n", tag, minFace, faces);
      if (printing)
        print->TraPrint("Tag:%u, MinTagFace:%u, nbFaces:%u\n", tag, minFace, faces);
    }
    // Internal contours and fillet loops list no points here, even if they have some.
    if (type == VyrQelTopFeatureTypeInternalContour || type == VyrQelTopFeatureTypeFilletLoop ||
        feature->GetNbPoints() == 0)
      continue;
    reference->TraPrint("Number of characteristic points: %d \n", feature->GetNbPoints());
    print->TraPrint("Number of characteristic points: %d \n", feature->GetNbPoints());
    VyrQelList<VyrQelPointOnSupport> points;
    feature->GetPoints(points);
    int number = 0;
    for (VyrQelPointOnSupport* point : points)
    {
      // A null entry ends the listing, so the points after it are not printed.
      if (!point)
        break;
      ++number;
      const double* xyz = point->GetCoordinates();
      // The reference trace rounds to 2 decimals and the print trace to 4: 1.23456 comes out as
      // 1.23 and as 1.2346.
      reference->TraPrint("Point %d  Coor{ *REAL*4 3 %9.2f, %9.2f, %9.2f } \n", number, xyz[0], xyz[1], xyz[2]);
      if (printing)
        print->TraPrint("Point %d  Coor{ %9.4f, %9.4f, %9.4f } \n", number, xyz[0], xyz[1], xyz[2]);
    }
  }
  return S_OK;
}
