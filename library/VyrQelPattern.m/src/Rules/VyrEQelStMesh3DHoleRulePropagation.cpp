// The walks of the mesh-around-3D-hole rule over a chain of ring faces: face by face, the counts
// fixed on constrained contours run across the rings as a distribution on a free single-edge
// contour and a mapped spec on the face, or a mapped-free spec, or nothing. A chain constrained at
// one end is walked from that end; one constrained at both ends from both ends towards middle faces
// that take mapped-free specs.
#include "VyrEQelStMesh3DHoleRule.h"
#include "VyrFace.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMath.h"
#include "VyrQelSt3DHoleComputation.h"
#include "VyrQelStFaceContours.h"
#include "VyrQelStFeatureRuleTexts.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessSurface.h"
#include "VyrQelTraceServices.h"
#include "VyrSurface.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace VyrQelStFeatureRuleTexts;

namespace
{
constexpr double kEpsilon = 2.220446049250313e-16;  // the double epsilon: below it a direction is none
constexpr double kMaxSizeRatio = 1.5;      // r(x) above it: a plane face would be meshed too unevenly
constexpr double kMostlyPlaneShare = 0.8;  // of the face's area on planes
// Ratio of the shorter contour's length to the longer one's; IsThicknessFace needs more than this
// when the face has no cylinder.
constexpr double kThicknessLengthRatio = 0.95;
// The smallest element size on one contour may be at most this many times the other's for a lone
// middle face to take its spec.
constexpr double kMaxMiddleSizeRatio = 5.0;
constexpr double kLayerEdgeRatio = 4.0;  // h above this many shortest edges: layers along the axis
// Fewest points taken along an edge when ComputeNbLayers looks for the extent along the axis.
constexpr int kMinSamples = 10;
constexpr std::uint16_t kLeftOutFace = 0x1;  // the first flag bit of a tess face

struct Contour
{
  int nbEdges = 0;      // e
  int nbElements = 0;   // n
  double length = 0.0;  // L
  int constrained = 0;  // S: 2 all edges carry a spec, 1 some, 0 none
  // It stays at the largest double when no edge gets an element, so a contour without elements
  // looks infinitely coarse beside one that has some.
  double smallestSize = std::numeric_limits<double>::max();
};

// The sizes a walk keeps: the studio's mesh size and the band of sizes that the constrained edges met
// so far widen.
struct Sizes
{
  double h = 0.0;
  double min = 0.0;
  double max = 0.0;

  bool Inside(double x) const { return x >= min && x <= max; }
  // How far a size is from h, as a ratio at least 1.
  double Ratio(double x) const { return x / h >= 1.0 ? x / h : h / x; }
};

// The h that GetMeshSizes fills in is replaced by GetMeshSize, so that the ratios and the
// "SizeValue" of the specs rest on the same size.
Sizes StudioSizes(VyrIQelStudio* studio)
{
  Sizes sizes;
  studio->GetMeshSizes(sizes.h, sizes.min, sizes.max);
  sizes.h = studio->GetMeshSize();
  return sizes;
}

// The count and length of one edge: its spec's condition when it has one, else the 1D mesher's at h.
void Measure(VyrIQelStPartition* edge, double h, bool useSpecs, int& count, double& length, bool& constrained)
{
  count = 0;
  length = 0.0;
  VyrIQelStSpec* spec = useSpecs ? edge->GetActiveSpec() : nullptr;
  constrained = spec != nullptr;
  if (spec)
  {
    VyrQelStSpecCondition condition;
    if (SUCCEEDED(spec->ComputeMeshCondition(edge, condition)))
      count = condition.NbElements;
    VyrQelStServices::ComputeLength(edge, length);
    return;
  }
  // The mesher's signature asks for this output; the rule makes no use of it.
  int minEdges = 0;
  VyrQelStMesher1D::GetNbEdges(edge, h, length, count, minEdges, 0.0, 1);
}

// The values of a contour; with `sizes`, the sizes of its constrained edges widen the band.
Contour Measure(const VyrQelStListOfPartitions& edges, double h, bool useSpecs, Sizes* sizes)
{
  Contour contour;
  int nbConstrained = 0;
  for (VyrIQelStPartition* edge : edges)
  {
    if (!edge)
      continue;
    ++contour.nbEdges;
    int count = 0;
    double length = 0.0;
    bool constrained = false;
    Measure(edge, h, useSpecs, count, length, constrained);
    contour.nbElements += count;
    contour.length += length;
    if (count != 0)
      contour.smallestSize = std::min(contour.smallestSize, length / count);
    if (!constrained)
      continue;
    ++nbConstrained;
    // Only constrained edges widen the band: their sizes are already settled, so faces further
    // along must be allowed to match them. An edge with no elements has no size to add.
    if (sizes && count != 0)
    {
      sizes->min = std::min(sizes->min, length / count);
      sizes->max = std::max(sizes->max, length / count);
    }
  }
  // A contour without edges falls in the first case and gives 0, so it never passes for fully
  // constrained.
  contour.constrained = nbConstrained == 0 ? 0 : nbConstrained == contour.nbEdges ? 2 : 1;
  return contour;
}

// On any failure the count is 0 and the pointer null, so callers can test either one. They only
// read the array and never free it.
VyrQelTessFace** TessFaces(VyrIQelStPartition* face, int& count)
{
  count = 0;
  auto* surface = face ? dynamic_cast<VyrQelTessSurface*>(face->GetGeometry()) : nullptr;
  VyrQelTessFace** faces = nullptr;
  if (!surface || FAILED(surface->GetTessFaces(count, faces)) || !faces)
  {
    count = 0;
    return nullptr;
  }
  return faces;
}

// The abscissa of the last tessellation point serves as the length. An edge without curve, points
// or abscissas gives 0, which ComputeNbLayers takes as a reason to ask for no layers.
double CurveLength(VyrIQelStPartition* edge)
{
  auto* line = edge ? dynamic_cast<VyrQelExtIStPartition1D*>(edge->GetImpl()) : nullptr;
  VyrQelTessCurve* curve = line ? line->GetCurve() : nullptr;
  const int n = curve ? curve->GetNumberOfPoints() : 0;
  return n > 0 && curve->GetAbscissa() ? curve->GetAbscissa()[n - 1] : 0.0;
}

// What decides a face's spec.
enum class Choice {
  // Despite its name this can still lead to a spec: a mapped-free one on an ordinary face, and
  // none on a mostly plane face.
  NotMappable,
  Mapped,
  // The single-edge contour first receives a fixed count, then the face its mapped spec.
  DistributionThenMapped,
};
}  // namespace

// Checks both end faces of the chain, then picks the walk from the ends that carry specs. The
// faces in between are not checked here; the walks themselves pass over those that do not have two
// contours.
HRESULT VyrEQelStMesh3DHoleRule::PropagateOnGroup(VyrQelStListOfPartitions* chain, PropagationInputs& inputs)
{
  if (!chain)
    return E_INVALIDARG;
  const int m = chain->GetNumberOf();
  VyrIQelStPartition* first = m > 0 ? (*chain)[0] : nullptr;
  if (!first)
    return VYR_FAIL("a ring chain starts without a face");
  const VyrQelStFaceContours firstContours(first);
  if (firstContours.Count() != 2)
    return VYR_FAIL("a ring chain's first face has other than two contours");
  VyrIQelStPartition* last = (*chain)[m - 1];
  if (m >= 2 && (!last || VyrQelStFaceContours(last).Count() != 2))
    return VYR_FAIL("a ring chain's last face has other than two contours");

  const auto anySpec = [](const VyrQelStListOfPartitions& edges) {
    return std::any_of(edges.begin(), edges.end(),
                       [](VyrIQelStPartition* edge) { return edge && edge->GetActiveSpec(); });
  };
  // A lone face is both ends at once, so each of its contours stands for one end. In a longer
  // chain, a spec on either contour of an end face marks that end.
  bool nearEnd = false;
  bool farEnd = false;
  if (m == 1)
  {
    nearEnd = anySpec(firstContours.contours[0]);
    farEnd = anySpec(firstContours.contours[1]);
  }
  else
  {
    nearEnd = anySpec(firstContours.contours[0]) || anySpec(firstContours.contours[1]);
    const VyrQelStFaceContours lastContours(last);
    farEnd = anySpec(lastContours.contours[0]) || anySpec(lastContours.contours[1]);
  }

  // With specs at neither end the chain is walked in its given order, and PropagateToEnd sets the
  // counts from the mesh size and the minimum count.
  if (nearEnd && farEnd)
    PropagateToMiddleWithMeshSize(chain, inputs);
  else if (farEnd)
  {
    // PropagateToEnd goes from the front of the list, so the constrained end must come first. The
    // caller's own list is reversed and stays so afterwards.
    chain->Invert();
    PropagateToEnd(chain, inputs);
  }
  else
    PropagateToEnd(chain, inputs);
  return S_OK;
}

namespace
{
// The spec of one ring face, made by the rule with the attributes every walk gives.
class RingFaceSpec
{
public:
  RingFaceSpec(VyrEQelStMesh3DHoleRule& rule, VyrEQelStMesh3DHoleRule::PropagationInputs& inputs, double h,
               int trace)
      : _rule(rule),
        _inputs(inputs),
        _h(h),
        _trace(trace)
  {}

  // A mapped or mapped-free spec on the face; `caller` names the walk in the trace.
  HRESULT Create(VyrIQelStPartition* face, bool mapped, bool thickness, int keepCorners, const char* caller)
  {
    VyrIQelStSpec* spec = nullptr;
    const char* type = mapped ? "VyrQelStudioMappedSpec" : "VyrQelStudioMappedFreeSpec";
    if (FAILED(_rule.CreateSpec(type, _rule.GetSpecMode(), spec)) || !spec)
    {
      if (spec)
        spec->Release();
      return VYR_FAIL("no spec for a ring face");
    }
    // Fill can return early at any attribute that fails; keeping it apart from the creation lets
    // the one Release below cover every path.
    const HRESULT made = Fill(spec, face, mapped, thickness, keepCorners, caller);
    spec->Release();
    return made;
  }

  // An isometric distribution of `count` elements on the edge.
  HRESULT Distribute(VyrIQelStPartition* edge, int count)
  {
    VyrIQelStSpec* spec = nullptr;
    HRESULT made = _rule.CreateSpec("VyrQelStudioDistributionSpec", _rule.GetSpecMode(), spec);
    if (FAILED(made) || !spec)
    {
      if (spec)
        spec->Release();
      return FAILED(made) ? made : VYR_FAIL("no distribution spec for a ring edge");
    }
    // The steps sit in a lambda so that an early return on a failing step still reaches the
    // Release after it.
    const auto fill = [&]() -> HRESULT {
      const VyrUnicodeString isometric("Isometric");
      VYR_TRY(_rule.SetAttribute(spec, "DistributionType", 1, &isometric));
      VYR_TRY(_rule.SetAttribute(spec, "NbElements", 1, &count));
      VyrQelStListOfPartitions only(1);
      only.Add(edge);
      VYR_TRY(_rule.SetPartitions(spec, only));
      int registered = 0;
      // An unregistered spec is only released.
      if (SUCCEEDED(_rule.RegisterSpec(spec, registered)) && registered)
      {
        ++_inputs.nbDistributionSpecs;
        if (_trace)
        {
          VyrQelTraceServices::_Print->TraPrint(
              "VyrEQelStMesh3DHoleRule::PropagateToEnd: DistributionSpec n\260%d created on Partition %u\n",
              _inputs.nbDistributionSpecs, edge->GetTag());
          spec->Dump(1, VyrQelTraceServices::_Print);
        }
      }
      return S_OK;
    };
    made = fill();
    spec->Release();
    return made;
  }

private:
  HRESULT Fill(VyrIQelStSpec* spec, VyrIQelStPartition* face, bool mapped, bool thickness, int keepCorners,
               const char* caller)
  {
    VYR_TRY(_rule.SetAttribute(spec, "SizeValue", 1, &_h));
    VyrQelStListOfPartitions only(1);
    only.Add(face);
    VYR_TRY(_rule.SetPartitions(spec, only));
    const int on = 1;
    if (_inputs.triangles)
      VYR_TRY(_rule.SetAttribute(spec, "SplitMode", 1, &on));
    // The result of ComputeNbLayers can be ignored: it zeroes the count before any check and sets
    // it just before it succeeds. At 0 the attribute is left unset.
    int layers = 0;
    _rule.ComputeNbLayers(face, layers);
    if (layers != 0)
      VYR_TRY(_rule.SetAttribute(spec, "Layers", 1, &layers));
    if (thickness && _inputs.thicknessMinLayer != 0)
      VYR_TRY(_rule.SetAttribute(spec, "NbMinLayers", 1, &_inputs.thicknessMinLayer));
    if (_inputs.thicknessMaxAspectRatio > 0.0)
      _rule.SetAttribute(spec, "MaxAspectRatio", 1, &_inputs.thicknessMaxAspectRatio);
    if (keepCorners != 0)
      VYR_TRY(_rule.SetAttribute(spec, "KeepDefaultCorners", 1, &keepCorners));
    if (_inputs.parity != 0)
      VYR_TRY(_rule.SetAttribute(spec, "ForceParity", 1, &_inputs.parity));
    VYR_TRY(_rule.SetAttribute(spec, "IgnoreSizeMap", 1, &on));
    VYR_TRY(_rule.SetAttribute(spec, "CreatedFrom3DHole", 1, &on));
    int registered = 0;
    // A registration that fails ends the walk with its error, while one that is merely refused
    // leaves the counters alone and counts as success.
    VYR_TRY(_rule.RegisterSpec(spec, registered));
    if (!registered)
      return S_OK;
    // Mapped and mapped-free specs are numbered separately, and the trace prints the number of the
    // kind just made.
    int& counter = mapped ? _inputs.nbMappedSpecs : _inputs.nbMappedFreeSpecs;
    ++counter;
    if (_trace)
    {
      VyrQelTraceServices::_Print->TraPrint("VyrEQelStMesh3DHoleRule::%s: %s n\260%d created on Partition %u\n",
                                            caller, mapped ? "MappedSpec    " : "MappedFreeSpec", counter,
                                            face->GetTag());
      spec->Dump(1, VyrQelTraceServices::_Print);
    }
    return S_OK;
  }

  VyrEQelStMesh3DHoleRule& _rule;
  VyrEQelStMesh3DHoleRule::PropagationInputs& _inputs;
  double _h;
  int _trace;
};

// The "KeepDefaultCorners" value of a ring face: the hole's point value when each contour has a
// single edge (1 when the face has none), else 0.
int KeepCorners(const VyrQelStFaceContours& contours, VyrIQelStPartition* face,
                const VyrQelMapPtrToInt& ringFaces)
{
  // One contour with several edges is enough to give 0, and Fill then leaves the attribute unset.
  if (contours.contours[0].GetNumberOf() != 1 || contours.contours[1].GetNumberOf() != 1)
    return 0;
  // The value the hole gave the face, or 1 for a face it gave none.
  int value = 1;
  // A negative index means the face is not in the map; the value is set again so that it does not
  // depend on what the failed lookup left in it.
  if (ringFaces.Lookup(face, value) < 0)
    value = 1;
  return value;
}
}  // namespace

// Takes the faces strictly in chain order, since Measure reads the active specs: a count
// distributed on one face's contour can constrain the next face that shares it. Sizes also lives
// for the whole walk, so the band widened by one face holds for all later ones.
HRESULT VyrEQelStMesh3DHoleRule::PropagateToEnd(VyrQelStListOfPartitions* chain, PropagationInputs& inputs)
{
  VyrIQelStudio* studio = GetStudio();
  if (!chain || !studio)
    return E_INVALIDARG;
  Sizes sizes = StudioSizes(studio);
  RingFaceSpec specs(*this, inputs, sizes.h, TraceSwitch(studio));
  const int K = inputs.nbElements;
  HRESULT result = S_OK;
  for (VyrIQelStPartition* face : *chain)
  {
    // A face that already has a spec keeps it, and its contours do not widen the band either.
    if (!face || face->GetActiveSpec())
      continue;
    int mostly = 0;
    IsMostlyType5Face(face, mostly);
    const bool plane = mostly != 0;
    int nbContours = 0;
    const bool thickness = face->GetDimension() == 2 && IsThicknessFace(face, nbContours);
    const VyrQelStFaceContours contours(face);
    if (contours.Count() != 2)
      continue;
    const int keepCorners = KeepCorners(contours, face, _RingFaces);
    // Both contours are measured before any decision, so the band already includes this face's own
    // constrained sizes. Free edges are counted at h.
    const Contour c1 = Measure(contours.contours[0], sizes.h, true, &sizes);
    const Contour c2 = Measure(contours.contours[1], sizes.h, true, &sizes);
    // A contour without elements: the faces after it get nothing.
    if (c1.nbElements == 0 || c2.nbElements == 0)
      return result;

    // The cases below go from the most constrained to the free: both contours constrained, equal
    // counts, one constrained, then none. Their order matters, since each later case relies on the
    // earlier ones having been ruled out.
    Choice choice = Choice::NotMappable;
    int distributed = 0;
    // x is the size the free contour gets when it takes the n elements of the constrained one.
    // With h = 10, a band of 5 to 20 and K = 6, a free length of 96 and n = 8 give x = 12, which
    // is mapped. A length of 32 gives x = 4, which is refused because 8 exceeds K. With n = 6, x =
    // 4 would pass, but not on a plane face, where the ratio 2.5 is too high.
    const auto across = [&](double x, int n) {
      const bool refused =
          (x < sizes.min && n > K) || x > sizes.max || n < K || (plane && sizes.Ratio(x) > kMaxSizeRatio);
      return refused ? Choice::NotMappable : Choice::Mapped;
    };
    // Specs on both contours, even partial ones, rule out a mapped spec, as their counts need not
    // agree. So does a constrained count below the number of edges opposite: 3 elements cannot
    // give each of 4 edges one.
    if ((c1.constrained && c2.constrained) ||
        (c1.constrained && !c2.constrained && c1.nbElements < c2.nbEdges) ||
        (!c1.constrained && c2.constrained && c2.nbElements < c1.nbEdges))
      choice = Choice::NotMappable;
    else if (!inputs.exact && c1.nbElements == c2.nbElements && c1.nbEdges <= c1.nbElements &&
             c2.nbEdges <= c2.nbElements && c1.nbElements >= K)
      choice = Choice::Mapped;
    else if (c1.constrained)
      choice = across(c2.length / c1.nbElements, c1.nbElements);
    else if (c2.constrained)
      choice = across(c1.length / c2.nbElements, c2.nbElements);
    else if (c1.nbEdges > 1 && c2.nbEdges > 1)
      choice = Choice::NotMappable;
    else if (c1.nbElements < K || c2.nbElements < K || inputs.exact)
    {
      // Neither contour is constrained here and at least one has no more than one edge, so K can
      // be imposed on that edge.
      choice = Choice::DistributionThenMapped;
      distributed = K;
    }
    else
    {
      // a is the size on the first contour if it took the second's count, and b the reverse.
      // Whichever falls inside the band shows which count can be carried across.
      const double a = c1.length / c2.nbElements;
      const double b = c2.length / c1.nbElements;
      if (!sizes.Inside(a) && !sizes.Inside(b))
        choice = Choice::NotMappable;
      else if (!sizes.Inside(a))
      {
        // Only the first contour's count fits. With a band of 4 to 20, K = 4, 10 elements over 100
        // and 4 over 40 give a = 25, which is outside, and b = 4, which is inside, so 10 is
        // distributed. On a plane face with h = 10 the ratio of b, 2.5, would refuse it.
        choice =
            plane && sizes.Ratio(b) > kMaxSizeRatio ? Choice::NotMappable : Choice::DistributionThenMapped;
        distributed = c1.nbElements;
      }
      else if (!sizes.Inside(b))
      {
        // The mirror case: the second contour's count fits on the first but not the other way
        // round.
        choice =
            plane && sizes.Ratio(a) > kMaxSizeRatio ? Choice::NotMappable : Choice::DistributionThenMapped;
        distributed = c2.nbElements;
      }
      else if (plane && (sizes.Ratio(c1.length / c1.nbElements) > kMaxSizeRatio ||
                         sizes.Ratio(c2.length / c2.nbElements) > kMaxSizeRatio))
        choice = Choice::NotMappable;
      else
      {
        // Both counts can cross, so no distribution is needed and the second contour's own size
        // decides. A size under the band is accepted only at exactly K elements, the lowest count
        // allowed.
        const double y = c2.length / c2.nbElements;
        choice =
            sizes.Inside(y) || (y < sizes.min && c2.nbElements == K) ? Choice::Mapped : Choice::NotMappable;
      }
    }

    // A plane face that cannot be mapped gets no spec at all, and the walk goes on with the next
    // face.
    if (choice == Choice::NotMappable && plane)
      continue;
    if (choice == Choice::DistributionThenMapped)
    {
      // The first contour is taken if it has a single edge. Otherwise the second one has, because
      // two contours of several edges were refused above.
      VyrIQelStPartition* edge = c1.nbEdges <= 1 ? contours.FirstEdge(0) : contours.FirstEdge(1);
      result = edge ? specs.Distribute(edge, distributed) : VYR_FAIL("a ring contour without edge");
      if (FAILED(result))
        return result;
    }
    result = specs.Create(face, choice != Choice::NotMappable, thickness, keepCorners, "PropagateToEnd");
    if (FAILED(result))
      return result;
  }
  return S_OK;
}

// Sorts the faces into middles, which absorb the difference between the two constrained ends, and
// runs, which carry the end counts towards them. The middles get their specs last, once the runs
// on both sides are done.
HRESULT VyrEQelStMesh3DHoleRule::PropagateToMiddleWithMeshSize(VyrQelStListOfPartitions* chain,
                                                               PropagationInputs& inputs)
{
  VyrIQelStudio* studio = GetStudio();
  if (!chain || !studio)
    return E_INVALIDARG;
  const double h = studio->GetMeshSize();
  RingFaceSpec specs(*this, inputs, h, TraceSwitch(studio));
  const int m = chain->GetNumberOf();
  constexpr const char* kCaller = "PropagateToMiddleWithMeshSize";

  // A mapped-free spec on a middle face, unless it lies mostly on planes.
  const auto middleSpec = [&](VyrIQelStPartition* face) -> HRESULT {
    // As in PropagateToEnd, the result is not needed: the flag is set to 0 before anything can
    // fail.
    int mostly = 0;
    IsMostlyType5Face(face, mostly);
    const VyrQelStFaceContours contours(face);
    if (mostly || contours.Count() != 2)
      return S_OK;
    int nbContours = 0;
    const bool thickness = IsThicknessFace(face, nbContours);
    return specs.Create(face, false, thickness, KeepCorners(contours, face, _RingFaces), kCaller);
  };

  if (m == 1)
  {
    VyrIQelStPartition* face = (*chain)[0];
    int mostly = 0;
    // The comma calls the test first and then reads the flag it filled in, so a null face is never
    // passed to it.
    if (!face || (IsMostlyType5Face(face, mostly), mostly))
      return S_OK;
    const VyrQelStFaceContours contours(face);
    if (contours.Count() != 2)
      return S_OK;
    int nbContours = 0;
    const bool thickness = IsThicknessFace(face, nbContours);
    const Contour c1 = Measure(contours.contours[0], h, true, nullptr);
    const Contour c2 = Measure(contours.contours[1], h, true, nullptr);
    // Sizes of 2 and 12 are refused, as 12 exceeds 5 times 2, while 2 and 9 pass. A refusal is
    // only traced, not returned as an error.
    if (c1.smallestSize > kMaxMiddleSizeRatio * c2.smallestSize ||
        c2.smallestSize > kMaxMiddleSizeRatio * c1.smallestSize)
    {
      VyrQelTraceServices::_Print->TraPrint("VyrEQelStMesh3DHoleRule::PropagateToMiddleWithMeshSize: "
                                            "MappedFreeSpec not applicable on Partition %u, "
                                            "sizes = %f, %f  \n",
                                            face->GetTag(), c1.smallestSize, c2.smallestSize);
      return S_OK;
    }
    return specs.Create(face, false, thickness, KeepCorners(contours, face, _RingFaces), kCaller);
  }

  // PropagateOnGroup has already refused an empty chain and one face is handled above, so there
  // are two distinct positions here.
  VyrIQelStPartition* first = (*chain)[0];
  VyrIQelStPartition* last = (*chain)[m - 1];
  if (!first || !last)
    return VYR_FAIL("a ring chain misses an end face");
  const VyrQelStFaceContours firstContours(first);
  const VyrQelStFaceContours lastContours(last);
  if (firstContours.Count() != 2 || lastContours.Count() != 2)
    return S_OK;

  // The count of the last constrained contour of an end face (contour 1 when none is).
  const auto endCount = [&](const VyrQelStFaceContours& contours) {
    int noted = 0;
    int counts[2] = {};
    for (int c = 0; c < 2; ++c)
    {
      const Contour contour = Measure(contours.contours[static_cast<std::size_t>(c)], h, true, nullptr);
      counts[c] = contour.nbElements;
      if (contour.constrained)
        noted = c;
    }
    return counts[noted];
  };
  // The smaller count must fit on every face it crosses. With ends of 12 and 8 elements it is 8,
  // and a face with 9 edges on a contour becomes a middle, since it cannot give each edge an
  // element.
  const int cnt = std::min(endCount(firstContours), endCount(lastContours));

  VyrQelStListOfPartitions middles(4);
  VyrIQelStPartition* widest = nullptr;
  double widestGap = 0.0;
  // The last size seen on each contour side, used when a contour has no elements and so no size of
  // its own.
  double previous[2] = {0.0, 0.0};
  for (VyrIQelStPartition* face : *chain)
  {
    const VyrQelStFaceContours contours(face);
    if (contours.Count() != 2)
      continue;
    if (contours.contours[0].GetNumberOf() > cnt || contours.contours[1].GetNumberOf() > cnt)
    {
      middles.Add(face);
      continue;
    }
    // Specs are left out on purpose: the two contours are compared by the counts the mesh size
    // alone would give.
    const Contour estimate[2] = {Measure(contours.contours[0], h, false, nullptr),
                                 Measure(contours.contours[1], h, false, nullptr)};
    double s[2] = {};
    for (int c = 0; c < 2; ++c)
    {
      s[c] = estimate[c].nbElements != 0 ? estimate[c].length / estimate[c].nbElements : previous[c];
      previous[c] = s[c];
    }
    // Counts of 12 and 10 make the face a middle, whereas 12 and 11 leave it to compete for the
    // widest gap.
    if (std::abs(estimate[0].nbElements - estimate[1].nbElements) > 1)
    {
      middles.Add(face);
      continue;
    }
    const double gap = std::abs(s[0] - s[1]);
    // The first face unless a later one's contour sizes differ more.
    if (!widest || gap > widestGap)
    {
      widest = face;
      widestGap = gap;
    }
  }
  // The walks from the two ends need a face to meet on. Both end faces have two contours, so each
  // went either to the middles or to the widest test, and the list is never empty after this.
  if (middles.GetNumberOf() == 0 && widest)
    middles.Add(widest);

  HRESULT result = S_OK;
  // Collects consecutive faces up to the next middle. In a chain A B M C D with M as middle, A B
  // is walked as it stands and C D as D C, so both go from their constrained end towards M.
  VyrQelStListOfPartitions run(10);
  for (int f = 0; f < m; ++f)
  {
    VyrIQelStPartition* face = (*chain)[f];
    if (middles.IsIn(face))
    {
      if (run.GetNumberOf() > 0)
      {
        result = PropagateToEnd(&run, inputs);
        VYR_TRY(result);
      }
      run.Reset();
      continue;
    }
    run.Add(face);
    // Reached only when the last face is not a middle; the run then begins just after the last
    // middle and has to be reversed to start from the far end.
    if (f == m - 1)
    {
      run.Invert();
      result = PropagateToEnd(&run, inputs);
      VYR_TRY(result);
    }
  }
  for (VyrIQelStPartition* face : middles)
    VYR_TRY(middleSpec(face));
  return result;
}

// True for a face with two contours that lies on a cylinder at least in part, or else whose
// contours are far enough apart and nearly equal in length. The contour count is written only once
// the first checks pass, so callers set it beforehand.
bool VyrEQelStMesh3DHoleRule::IsThicknessFace(VyrIQelStPartition* face, int& nbContours)
{
  VyrIQelStudio* studio = GetStudio();
  if (!face || face->GetDimension() != 2 || !studio)
    return false;
  const VyrQelStFaceContours contours(face);
  nbContours = contours.Count();
  if (nbContours != 2)
    return false;

  // Vertices are kept once per contour, since neighbouring edges of a contour share them.
  std::vector<VyrIQelStPartition*> vertices[2];
  double lengths[2] = {};
  for (int c = 0; c < 2; ++c)
    for (VyrIQelStPartition* edge : contours.contours[static_cast<std::size_t>(c)])
    {
      double length = 0.0;
      VyrQelStServices::ComputeLength(edge, length);
      lengths[c] += length;
      unsigned int n = 0;
      VyrIQelStPartition** fathers = edge->GetFathers(n);
      for (unsigned int v = 0; fathers && v < n; ++v)
        if (fathers[v] && fathers[v]->GetDimension() == 0 &&
            std::find(vertices[c].begin(), vertices[c].end(), fathers[v]) == vertices[c].end())
          vertices[c].push_back(fathers[v]);
    }

  int count = 0;
  VyrQelTessFace** faces = TessFaces(face, count);
  if (!faces || count == 0)
    return false;
  for (int f = 0; f < count; ++f)
  {
    if (!faces[f] || (faces[f]->GetFlags() & kLeftOutFace))
      continue;
    VyrFace* cad = faces[f]->GetFace();
    VyrSurface* surface = cad ? cad->GetSurface() : nullptr;
    if (!surface)
      continue;
    // It owns the canonical form made for a surface that is not elementary, and it must live until
    // the type test below, which may read through it.
    std::unique_ptr<VyrSurface> form;
    if (!surface->IsAKindOf("VyrElementarySurface"))
    {
      form.reset(VyrQelSt3DHoleComputation::GetCanonicSurface(surface, nullptr));
      if (form)
        surface = form.get();
    }
    if (surface->IsATypeOf(kVyrCylinderType))
      return true;
  }

  // Two contours this close and this alike bound a thickness.
  double nearest = std::numeric_limits<double>::max();
  for (VyrIQelStPartition* a : vertices[0])
    for (VyrIQelStPartition* b : vertices[1])
    {
      double p[3] = {};
      double q[3] = {};
      a->EstimateCenter(p);
      b->EstimateCenter(q);
      nearest = std::min(nearest, (VyrMathPoint(p) - VyrMathPoint(q)).SquareNorm());
    }
  const double h = studio->GetMeshSize();
  // Squared distances are compared, which saves a root. With h = 10, a pair of vertices closer
  // than 5 gives false. If a contour has no vertex, nearest stays at its maximum and the lengths
  // alone decide.
  if ((h / 2.0) * (h / 2.0) > nearest)
    return false;
  const double shorter = std::min(lengths[0], lengths[1]);
  const double longer = std::max(lengths[0], lengths[1]);
  // Lengths of 96 and 100 pass, 90 and 100 do not; the test on the longer one keeps two zero
  // lengths from being divided.
  return longer > 0.0 && shorter / longer > kThicknessLengthRatio;
}

// Planes must cover more than 80 percent of the area: 85 out of 100 gives 1, 75 gives 0. Faces
// that are left out or have no surface count on neither side, and a total area of 0 gives 0.
HRESULT VyrEQelStMesh3DHoleRule::IsMostlyType5Face(VyrIQelStPartition* face, int& mostly)
{
  mostly = 0;
  if (!face)
    return E_INVALIDARG;
  if (!face->GetGeometry())
    return VYR_FAIL("a ring face has no geometry");
  int count = 0;
  VyrQelTessFace** faces = TessFaces(face, count);
  double total = 0.0;
  double onPlanes = 0.0;
  for (int f = 0; faces && f < count; ++f)
  {
    if (!faces[f] || (faces[f]->GetFlags() & kLeftOutFace))
      continue;
    VyrFace* cad = faces[f]->GetFace();
    VyrSurface* surface = cad ? cad->GetSurface() : nullptr;
    if (!surface)
      continue;
    const double area = faces[f]->GetArea();
    total += area;
    if (surface->IsATypeOf(kVyrPlaneType))
      onPlanes += area;
  }
  mostly = count > 0 && onPlanes > kMostlyPlaneShare * total ? 1 : 0;
  return S_OK;
}

// Gives 0 with success whenever layers are not called for, so a nonzero count means that some
// contour edge is very short beside the mesh size and that a hole axis was found.
HRESULT VyrEQelStMesh3DHoleRule::ComputeNbLayers(VyrIQelStPartition* face, int& nbLayers)
{
  nbLayers = 0;
  VyrIQelStudio* studio = GetStudio();
  if (!face || face->GetDimension() != 2 || !studio)
    return E_INVALIDARG;
  if (!face->GetGeometry())
    return VYR_FAIL("a ring face has no geometry");
  const VyrQelStFaceContours contours(face);
  if (contours.Count() != 2 ||
      (contours.contours[0].GetNumberOf() == 1 && contours.contours[1].GetNumberOf() == 1))
    return S_OK;
  VyrMathVector direction;
  VyrMathPoint origin;
  if (FAILED(ComputeHoleAxis(face, direction, origin)))
    return S_OK;

  const double h = studio->GetMeshSize();
  double shortest = std::numeric_limits<double>::max();
  for (const VyrQelStListOfPartitions& contour : contours.contours)
    for (VyrIQelStPartition* edge : contour)
      shortest = std::min(shortest, CurveLength(edge));
  // Written as negations so that a NaN also ends here. With h = 10, a shortest edge of 2 gives 5
  // and goes on, while 2.5 gives exactly 4 and stops.
  if (!(shortest > 0.0) || !(h / shortest > kLayerEdgeRatio))
    return S_OK;

  double lowest = std::numeric_limits<double>::max();
  double highest = -std::numeric_limits<double>::max();
  for (const VyrQelStListOfPartitions& contour : contours.contours)
    for (VyrIQelStPartition* edge : contour)
    {
      auto* line = edge ? dynamic_cast<VyrQelExtIStPartition1D*>(edge->GetImpl()) : nullptr;
      VyrQelTessCurve* curve = line ? line->GetCurve() : nullptr;
      if (!curve)
        continue;
      const double length = CurveLength(edge);
      const int n = VyrQelMath::ComputeNumberOfNode(length, h) + 1;
      // Short edges still get ten samples, so that a curved one shows its reach along the axis. A
      // length of 20 with 10 samples is probed at 0, 2 and so on up to 18.
      const int samples = n < kMinSamples ? kMinSamples : n;
      const double step = length / samples;
      for (int i = 0; i < samples; ++i)
      {
        int segment = 0;
        double xyz[3] = {};
        curve->GetCoorOnTess(i * step, segment, xyz);
        // The scalar product with the unit axis direction is the signed position along the axis,
        // so the axis origin cancels out of the extent.
        const double along = (VyrMathPoint(xyz) - origin) * direction;
        lowest = std::min(lowest, along);
        highest = std::max(highest, along);
      }
    }
  // True only if no edge had a curve and both bounds kept their starting values.
  if (highest < lowest)
    return S_OK;
  const double extent = ((highest - lowest) * direction).Norm();
  // The height aimed at for a layer is four times the shortest edge, the same ratio that triggered
  // the layers.
  nbLayers = VyrQelMath::ComputeNumberOfNode(extent, kLayerEdgeRatio * shortest) + 1;
  return S_OK;
}

// Takes the first cylinder among the tessellated faces. The outputs are written only on success,
// and ComputeNbLayers answers a failure with no layers.
HRESULT VyrEQelStMesh3DHoleRule::ComputeHoleAxis(VyrIQelStPartition* face, VyrMathVector& direction,
                                                 VyrMathPoint& origin)
{
  VyrIQelStudio* studio = GetStudio();
  if (!face || face->GetDimension() != 2 || !studio)
    return E_INVALIDARG;
  VyrQelTessSupport* support = studio->GetGeomSupport();
  const VyrMathTransformation* transformation = support ? support->GetTransformation() : nullptr;
  int count = 0;
  VyrQelTessFace** faces = TessFaces(face, count);
  for (int f = 0; faces && f < count; ++f)
  {
    if (!faces[f] || (faces[f]->GetFlags() & kLeftOutFace))
      continue;
    VyrFace* cad = faces[f]->GetFace();
    VyrSurface* surface = cad ? cad->GetSurface() : nullptr;
    // Surfaces are not brought to canonical form here, unlike in IsThicknessFace, so a face may
    // count as a thickness through its canonical cylinder and still have no axis.
    if (!surface || !surface->IsAKindOf("VyrElementarySurface") || !surface->IsATypeOf(kVyrCylinderType))
      continue;
    double axisOrigin[3] = {};
    double axisDirection[3] = {};
    double radius = 0.0;
    if (!surface->GetAxis(axisOrigin, axisDirection, radius))
      continue;
    if (transformation)
    {
      transformation->ApplyToPoint(axisOrigin, axisOrigin);
      transformation->ApplyToVector(axisDirection, axisDirection);
    }
    // Normalized after the transformation, which may change the length; ComputeNbLayers needs a
    // unit direction to read distances from its scalar products.
    VyrQelMath::Normalize(axisDirection);
    if (VyrMathVector(axisDirection).SquareNorm() < kEpsilon)
      continue;
    direction = VyrMathVector(axisDirection);
    origin = VyrMathPoint(axisOrigin);
    return S_OK;
  }
  return VYR_FAIL("no cylinder gives the ring face's hole axis");
}
