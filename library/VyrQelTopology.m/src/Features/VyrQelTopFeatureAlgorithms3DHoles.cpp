// Recognition of 3D holes: revolutes that touch and share an axis are grouped, each group is
// checked as a hole, and the revolutes of holes that cannot be meshed are reported.
#include "VyrMathLine.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTimer.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature3DHole.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureRevolute.h"
#include "VyrQelTopFeatureWork.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cfloat>
#include <cmath>

namespace
{
// Multiplied by the maximum size of the mesh specifications to give the grouping tolerance: a
// maximum size of 20 gives a tolerance of 2.
constexpr double kAxisRatio = 0.1;  // of the maximum size: two axes that are one
// Compared with one minus the absolute cosine between two axes, which admits about 8 degrees: at 5
// degrees the difference is 0.004 and passes, at 10 degrees it is 0.015 and fails.
constexpr double kParallel = 0.01;
constexpr std::uint32_t k3DHoleContext = 0x20;
constexpr int kMaxWiresOfRing = 2;

using Revolute = VyrQelTopFeatureRevolute;
using RevoluteList = VyrQelList<VyrQelTopFeatureRevolute>;

// Cones, cylinders and fillets share one kind because the grouping treats them alike. Other
// appears in no row of Compatible, so such a revolute stays alone in its group, and Compute3DHoles
// skips that group for want of an axial member.
enum class Kind { Axial, Annulus, Sphere, Other };

Kind KindOf(int type)
{
  switch (type)
  {
  case Revolute::RevoluteCone:
  case Revolute::RevoluteCylinder:
  case Revolute::RevoluteFillet:
    return Kind::Axial;
  case Revolute::RevoluteAnnulus:
    return Kind::Annulus;
  case Revolute::RevoluteSphere:
    return Kind::Sphere;
  default:
    return Kind::Other;
  }
}

// A revolute as a reference of grouping: its axis and kind.
struct Reference
{
  VyrMathPoint point;
  VyrMathVector direction;
  VyrMathLine line;
  Kind kind = Kind::Other;
  // Counts boundary wires; Compatible reads it only for an annulus.
  int wires = 0;

  explicit Reference(const Revolute* revolute)
  {
    double p[3], d[3];
    revolute->GetAxis(p, d);
    point = VyrMathPoint(p);
    direction = VyrMathVector(d);
    line.Set(point, direction);
    kind = KindOf(revolute->GetType());
    wires = revolute->GetBoundaryWires().Size();
  }
};

double DistanceTo(const VyrMathLine& line, const VyrMathPoint& point)
{
  // An invalid line gives the largest double, so the tolerance tests fail, also where the caller
  // squares the distance.
  return line.IsValid() ? line.DistanceTo(point) : DBL_MAX;
}

// The grouping table: two revolutes go together when their kinds and axes agree (the sphere rows
// compare the squared distance of the centre with the tolerance, as the recognition always has).
bool Compatible(const Reference& a, const Reference& b, double tolerance)
{
  // The absolute value lets axes of opposite directions count as parallel.
  const double c = std::fabs(a.direction.Normalized() * b.direction.Normalized());
  // Either axis point lying near the other's line is enough; the two distances differ when the
  // axes are slightly tilted.
  if (a.kind == Kind::Axial && b.kind == Kind::Axial)
    return (DistanceTo(a.line, b.point) < tolerance || DistanceTo(b.line, a.point) < tolerance) &&
           std::fabs(1.0 - c) < kParallel;
  // A ring is matched by direction and number of wires, with no distance test. Add still demands a
  // shared edge, which ties the ring to this very revolute or group.
  if (a.kind == Kind::Axial && b.kind == Kind::Annulus)
    return 1.0 - c < kParallel && b.wires <= kMaxWiresOfRing;
  if (a.kind == Kind::Axial && b.kind == Kind::Sphere)
  {
    const double d = DistanceTo(a.line, b.point);
    return d * d < tolerance;
  }
  // Same test as for an axial revolute with an annulus, with a and b exchanged, so the answer does
  // not depend on which of the two comes first.
  if (a.kind == Kind::Annulus && b.kind == Kind::Axial)
    return 1.0 - c < kParallel && a.wires <= kMaxWiresOfRing;
  if (a.kind == Kind::Sphere && b.kind == Kind::Axial)
  {
    const double d = DistanceTo(b.line, a.point);
    return d * d < tolerance;
  }
  // Two rings, two spheres, or a ring and a sphere do not match directly: they reach one group
  // only through an axial revolute.
  return false;
}

// The grouping map: outer rim edges of a group (key) -> its revolutes (value); both owned.
class HoleGroups
{
public:
  HoleGroups() : _Map(32, 100) {}
  ~HoleGroups()
  {
    // Both lists of a pair are freed here, so a list may sit in one entry only, and an entry must
    // leave the map before its lists are deleted elsewhere.
    for (int index = 0; index < _Map.Size(); ++index)
    {
      void* key = nullptr;
      void* value = nullptr;
      if (_Map.GetElement(index, key, value))
      {
        delete static_cast<VyrQelListOfTopologicalObject*>(key);
        delete static_cast<RevoluteList*>(value);
      }
    }
  }
  HoleGroups(const HoleGroups&) = delete;
  HoleGroups& operator=(const HoleGroups&) = delete;

  void Add(Revolute* revolute, double tolerance);
  int Size() const { return _Map.Size(); }
  // Gives null for an index that holds no pair; the list still belongs to the map.
  RevoluteList* GroupAt(int index) const
  {
    void* key = nullptr;
    void* value = nullptr;
    return _Map.GetElement(index, key, value) && key ? static_cast<RevoluteList*>(value) : nullptr;
  }

private:
  VyrQelMapPtrToPtr _Map;
};

// Joins the revolute to each compatible group it touches, and so fuses groups that were separate
// until now. After the first join, group and edges point at lists held by the map, and a later
// match folds that whole entry into the next one. A revolute that touches nothing starts an entry
// of its own.
void HoleGroups::Add(Revolute* revolute, double tolerance)
{
  auto* group = new RevoluteList();
  group->Append(revolute);
  auto* edges = new VyrQelListOfTopologicalObject();
  for (VyrQelTopWire* wire : revolute->GetBoundaryWires())
  {
    if (!wire)
      break;
    for (VyrQelTopologicalObject* edge : wire->GetEdges())
      if (edge)
        edges->Append(edge);
  }
  Reference a(revolute);
  bool merged = false;
  // Read once, because the loop adds no entry; an index whose pair is gone is skipped by the test
  // on GetElement.
  const int size = _Map.Size();
  for (int index = 0; index < size; ++index)
  {
    void* keyPointer = nullptr;
    void* valuePointer = nullptr;
    if (!_Map.GetElement(index, keyPointer, valuePointer) || !keyPointer || !valuePointer)
      continue;
    auto* key = static_cast<VyrQelListOfTopologicalObject*>(keyPointer);
    auto* value = static_cast<RevoluteList*>(valuePointer);
    // The group is represented by its first member that is neither sphere nor annulus, since those
    // two match axial revolutes only. A group of an annulus and a cylinder is thus judged by the
    // cylinder, and its axis distance counts.
    Revolute* b = nullptr;
    for (Revolute* candidate : *value)
      if (candidate && candidate->GetType() != Revolute::RevoluteSphere &&
          candidate->GetType() != Revolute::RevoluteAnnulus)
      {
        b = candidate;
        break;
      }
    if (!b)
      b = value->Size() > 0 ? (*value)[0] : nullptr;
    if (!b)
      continue;
    const Reference reference(b);
    if (!Compatible(a, reference, tolerance))
      continue;
    // Compatible axes are not enough: without a common edge the two are separate features on one
    // axis, such as two bores in line, and stay apart.
    VyrQelListOfTopologicalObject outer;
    unsigned char common = 0;
    edges->Union(*key, 1, common, outer);
    if (!common)
      continue;
    // They touch: the group joins this entry, whose key becomes the edges of both that are not
    // shared. An entry the group joined before is removed from the map before its lists go.
    *key = outer;
    // With rims e1, e2 on one side and e2, e3 on the other, the key now holds e1 and e3, the edges
    // where a further revolute can attach. The map is keyed by the list's address, so changing its
    // content does not disturb the entry.
    for (Revolute* member : *group)
      value->Append(member);
    // Here edges is the key of the entry joined earlier. Left in the map, it would point at the
    // lists deleted below and the destructor would free them again.
    if (merged)
      _Map.Remove(edges);
    delete group;
    delete edges;
    // From here the map owns both lists, which is why nothing is added after the loop once merged
    // is true.
    group = value;
    edges = key;
    merged = true;
    // A ring or sphere matches axial revolutes only, so this reference is axial. Taking it over
    // lets the grown group match the other kinds in the remaining entries.
    if (a.kind != Kind::Axial)
      a = reference;
  }
  if (!merged)
    _Map.Add(edges, group);
}
}  // namespace

// Runs in three steps: revolutes are recognised and grouped, each group is checked through a
// temporary work feature and becomes a 3D hole if valid, then the holes are walked to print the
// revolutes that cannot be meshed.
HRESULT VyrQelTopFeatureAlgorithms::Compute3DHoles() const
{
  // The groups are built from the revolute features this call leaves in the manager, so it has to
  // come first.
  HRESULT result = ComputeRevolutes();
  if (FAILED(result))
    return result;
  if (!_Manager)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specs)
    return VYR_FAIL("3D holes asked of a topology without global specifications");
  // Taken after the revolutes are done, so the time printed at the end leaves their recognition
  // out.
  const double start = VyrQelTimer(0);
  const double tolerance = kAxisRatio * specs->GetMaxSize();

  HoleGroups groups;
  for (VyrQelTopFeature* feature = _Manager->GetFirstFeature(VyrQelTopFeatureTypeRevolute); feature;
       feature = feature->GetNext())
    groups.Add(static_cast<Revolute*>(feature), tolerance);

  for (int index = 0; index < groups.Size(); ++index)
  {
    RevoluteList* group = groups.GroupAt(index);
    if (!group)
      continue;
    VyrQelTopSkin candidate(algorithms, 1);
    // The first axial revolute with at least one face lends its axis to the hole. A group without
    // one, such as a lone annulus, is no candidate.
    const Revolute* axial = nullptr;
    for (Revolute* revolute : *group)
    {
      if (!revolute)
        continue;
      VyrQelTopSkin* base = revolute->GetBaseSkin();
      if (base)
        for (int k = 0; k < base->GetNbFaces(); ++k)
          candidate.AddFace(base->GetFace(k));
      if (!axial && KindOf(revolute->GetType()) == Kind::Axial && base && base->GetNbFaces() > 0)
        axial = revolute;
    }
    if (!axial)
      continue;
    double point[3], direction[3];
    axial->GetAxis(point, direction);

    VyrQelTopFeature* created = _Manager->CreateFeature(VyrQelTopFeatureTypeWork);
    if (!created)
    {
      // The loop stops but the function goes on, so the holes made so far are still reported.
      result = E_OUTOFMEMORY;
      break;
    }
    auto* work = static_cast<VyrQelTopFeatureWork*>(created);
    work->SetBaseSkin(&candidate);
    work->AddContext(k3DHoleContext);
    VyrQelList<VyrQelTopWire> wires;
    unsigned char valid = 0;
    result = VyrQelTopFeature3DHole::Check3DHoleValidity(work, algorithms, group, wires, valid);
    if (SUCCEEDED(result) && valid)
    {
      auto* hole = static_cast<VyrQelTopFeature3DHole*>(_Manager->CreateFeature(VyrQelTopFeatureType3DHole));
      if (!hole)
        result = E_OUTOFMEMORY;
      else
      {
        hole->CopyData(work);
        hole->SetBoundaryWires(&wires);
        VyrQelList<VyrQelTopFeature> elementary;
        for (Revolute* revolute : *group)
          elementary.Append(revolute);
        hole->SetElementaryFeatures(&elementary);
        hole->SetAxis(point, direction);
      }
    }
    // The work feature only carried data into the check and into CopyData; it goes whether or not
    // a hole was made, and the wires filled by the check are freed with it.
    _Manager->DeleteFeature(created);
    for (VyrQelTopWire* wire : wires)
      delete wire;
  }

  unsigned notMeshable = 0;
  for (VyrQelTopFeature* feature = _Manager->GetFirstFeature(VyrQelTopFeatureType3DHole); feature;
       feature = feature->GetNext())
  {
    auto* hole = static_cast<VyrQelTopFeature3DHole*>(feature);
    double point[3], direction[3];
    hole->GetAxis(point, direction);
    const int count = hole->GetNbElementaryFeatures();
    for (int i = 0; i < count; ++i)
    {
      VyrQelTopFeature* element = nullptr;
      if (FAILED(hole->GetElementaryFeature(i, element)) || !element)
        continue;
      VyrQelTopSkin faces(algorithms, 1);
      // Hybrid revolutes are left out before the cast below, which assumes a plain revolute.
      if (FAILED(element->GetAllFaces(&faces)) || element->GetFeatureType() == VyrQelTopFeatureTypeHybridRevolute)
        continue;
      auto* revolute = static_cast<Revolute*>(element);
      // Of four elements, 0 and 3 are extremities; a single element is one too.
      const bool extremity = i == 0 || i == count - 1;
      double low = 0.0, high = 0.0;
      unsigned char meshable = 0;
      revolute->IsRevoluteMeshable(algorithms, &faces, point, direction, extremity ? 1 : 0, low, high, meshable);
      const int type = revolute->GetType();
      // At an end of the hole, a cone or an annulus with a single boundary wire, a closed disc, is
      // not reported. The test for no faces also protects the GetFace(0) in the trace.
      if (meshable || faces.GetNbFaces() == 0 || (extremity && type == Revolute::RevoluteCone) ||
          (extremity && type == Revolute::RevoluteAnnulus && faces.GetNbBoundaryWires() == 1))
        continue;
      ++notMeshable;
      VyrQelTraceServices::_Print->TraPrint("R\351volute non maillable face = %u \n", faces.GetFace(0)->GetTag());
      VyrQelTraceServices::_Print->TraPrint(" --> Type de Revolute = %s \n", Revolute::TypeWord(type));
    }
  }
  VyrQelTraceServices::_Print->TraPrint(" Nombre de revolutes non maillables = %u \n", notMeshable);
  VyrQelTraceServices::_Print->TraPrint("== Temps de reconnaissance des trous 3D       : %.1f\n", VyrQelTimer(0) - start);
  return result;
}
