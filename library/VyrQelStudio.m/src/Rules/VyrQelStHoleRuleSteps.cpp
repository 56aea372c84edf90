// The execution of the washer rules: which holes get a washer, of which spec, with which rows.
#include "VyrQelStHoleRuleSteps.h"

#include "VyrEQelStRule.h"
#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMsgCatalog.h"
#include "VyrQelDebugOptions.h"
#include "VyrQelDebugger.h"
#include "VyrQelError.h"
#include "VyrQelExtIRule.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelMath.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStServices.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrQelUnitsServices.h"
#include "VyrSwitch.h"
#include "VyrSysPreferenceRepository.h"
#include "VyrTrace.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Steps = VyrQelStHoleRuleSteps;

// Used when the rule gives no minimum, and again when it imposes an exact number of elements.
constexpr int kDefaultMinEdges = 4;
constexpr double kPerimeterFactor = 6.0;  // of the minimum size: smaller holes get no washer
// Multiplies the geometric tolerance, both for the margin above the minimum size and for the
// planarity test.
constexpr double kToleranceFactor = 5.0;
constexpr int kSpecialOddCount = 7;      // an odd washer count that needs no parity
constexpr double kDefaultRowSize = 3.9;
// Fewer than three edges cannot enclose a hole; CheckEdgeCount refuses smaller counts.
constexpr int kMinEdgesAroundHole = 3;
// These strings are the parameter names used to look up values, switches and uses, so they must
// match the rule's declarations letter for letter. The catalog keys in AppendCountsAndHeights are
// a separate set.
constexpr const char* kHeights[Steps::kMaxRows] = {"Heigth1", "Heigth2", "Heigth3"};
constexpr const char* kDiameters[Steps::kMaxRows] = {"Diameter1", "Diameter2", "Diameter3"};

// The values of the rows and counts of one execution, as the rule's parameters give them.
struct Rows
{
  int nbRows = 0;
  double heights[Steps::kMaxRows] = {};
  double diameters[Steps::kMaxRows] = {};
  // Marks the rows given by an outer diameter; PrepareHole replaces their heights by computed
  // ones.
  bool diameterRows[Steps::kMaxRows] = {};
  int nbDiameterRows = 0;
  // 0 means that no exact number is imposed and the count is left to the size and the minimum.
  int nbElements = 0;
  int nbMinEdges = kDefaultMinEdges;
  double sizeValue = 0.0;
};

// Reads the rule once per execution; PrepareHole then works on a copy for each hole. Parameters
// without a value keep their defaults, and a failing read of a present value ends the execution.
HRESULT ReadRows(const VyrQelExtIRule& rule, bool oblong, double minSize, double meshSize, Rows& rows)
{
  // All three slots start at the minimum size, so a row whose height is absent or switched off
  // still has a usable one.
  std::fill(std::begin(rows.heights), std::end(rows.heights), minSize);
  rows.sizeValue = meshSize;
  if (Steps::HasValue(rule, "NbRows"))
    VYR_TRY(rule.GetParameter("NbRows", 1, &rows.nbRows));
  // A washer has at most three rows: more are not kept.
  rows.nbRows = std::clamp(rows.nbRows, 0, Steps::kMaxRows);
  if (rows.nbRows != 0)
  {
    // Diameters are not read for oblong holes, so their diameterRows stay false and only heights
    // apply.
    for (int i = 0; i < Steps::kMaxRows && !oblong; ++i)
      if (Steps::HasValue(rule, kDiameters[i]) && Steps::IsOn(rule, kDiameters[i]))
      {
        VYR_TRY(rule.GetParameter(kDiameters[i], 1, &rows.diameters[i]));
        unsigned char flag = 0;
        VYR_TRY(rule.GetParameter(kDiameters[i], 1, &flag));
        rows.diameterRows[i] = flag == 1;
      }
    for (int i = 0; i < Steps::kMaxRows; ++i)
      if (Steps::HasValue(rule, kHeights[i]) && Steps::IsOn(rule, kHeights[i]))
        VYR_TRY(rule.GetParameter(kHeights[i], 1, &rows.heights[i]));
  }
  // Counts just the rows in use: with two rows, a diameter given for the third has no effect.
  for (int i = 0; i < rows.nbRows; ++i)
    rows.nbDiameterRows += rows.diameterRows[i] ? 1 : 0;
  if (Steps::HasValue(rule, "NbMinElements"))
    VYR_TRY(rule.GetParameter("NbMinElements", 1, &rows.nbMinEdges));
  if (Steps::HasValue(rule, "NbElements"))
    VYR_TRY(rule.GetParameter("NbElements", 1, &rows.nbElements));
  // An imposed count takes precedence over the minimum and the size. With NbElements 8 and
  // NbMinElements 6, the minimum goes back to 4 and the size to 0.0.
  if (rows.nbElements > 0)
  {
    rows.nbMinEdges = kDefaultMinEdges;
    rows.sizeValue = 0.0;
  }
  return S_OK;
}

// What the studio gives every hole of one execution.
struct Context
{
  // The studio and the services are borrowed pointers; nothing that uses this struct releases
  // them.
  VyrIQelStudio* studio = nullptr;
  VyrIQelFeatureRecognitionServices* services = nullptr;
  double meshSize = 0.0;
  double minSize = 0.0;
  double tolerance = 0.0;
  int parityMode = 0;
  // Set to 0 once the execution moves to the work studio, so that GetSupports is asked for tags of
  // that studio.
  unsigned char inGlobalStudio = 1;
};

// Whether the vertex at the start of the edge bounds other edges as well.
bool StartBoundsOtherEdges(VyrIQelStPartition* edge)
{
  // Takes the first father of the edge as its start vertex; an edge without fathers yields false.
  unsigned int n = 0;
  VyrIQelStPartition** fathers = edge->GetFathers(n);
  VyrIQelStPartition* vertex = n > 0 && fathers ? fathers[0] : nullptr;
  if (!vertex)
    return false;
  VyrQelStListOfPartitions edges(4);
  unsigned int nbSons = 0;
  VyrIQelStPartition** sons = vertex->GetSons(nbSons);
  // The vertex's sons of dimension 1 are its edges. FindOrAdd keeps each of them once, so a closed
  // edge listed twice at its own vertex still counts as one and gives false.
  for (unsigned int i = 0; i < nbSons && sons; ++i)
    if (sons[i] && sons[i]->GetDimension() == 1)
      edges.FindOrAdd(sons[i]);
  return edges.GetNumberOf() > 1;
}

// The specification a hole gets, filled from the rows; S_OK with null when the hole gets none.
struct HoleSpec
{
  // Selects the type of spec in MakeSpec: boundary layer if true, hole spec if false.
  bool boundaryLayer = false;
  // Written as ForceParity when nonzero; 0 leaves the parity free.
  int parity = 0;
  Rows rows;
};

// Decides whether the hole of the feature gets a spec and with which values.
bool PrepareHole(const Context& c, const Steps::Kind& kind, const VyrQelGeometricFeature& feature,
                 const VyrQelStListOfPartitions& partitions, HoleSpec& hole)
{
  // Returning false means that the hole is passed over without an error. The rows in hole may have
  // been changed by then, so they must not be used after a refusal.
  const int nbPartitions = partitions.GetNumberOf();
  Rows& rows = hole.rows;
  // A contour in two pieces always gets a boundary layer spec, with an even count forced for round
  // holes through parity 1. A single edge gets one when its start vertex is shared with other
  // edges.
  if (nbPartitions == 2)
  {
    hole.boundaryLayer = true;
    hole.parity = kind.oblong ? c.parityMode : 1;
  }
  else
  {
    hole.parity = c.parityMode;
    hole.boundaryLayer = StartBoundsOtherEdges(partitions[0]);
    // An oblong hole without an imposed count has its parity set even if the studio asks for none;
    // round holes get that decision at the end of this method.
    if (kind.oblong && rows.nbElements <= 0 && c.parityMode == 0)
      hole.parity = 1;
  }

  VyrRawCollint tags;
  for (VyrIQelStPartition* partition : partitions)
  {
    // One piece that already carries an active spec excludes the whole hole, so no second spec is
    // put on it.
    if (!partition || partition->GetActiveSpec())
      return false;
    VyrIQelStPartition* support = c.studio->GetSupport(partition);
    if (support)
      tags.Append(static_cast<int>(support->GetTag()));
  }
  // The tags of the supports identify the hole in the recognition services below; pieces without a
  // support add none, and a hole with none at all is refused.
  if (tags.Size() < 1 || tags.Size() > 2)
    return false;
  if (feature.GetVariant() == 1)
    return false;

  double perimeter = 0.0;
  for (VyrIQelStPartition* partition : partitions)
  {
    double length = 0.0;
    VyrQelStServices::ComputeLength(partition, length);
    perimeter += length;
  }
  // With a minimum size of 3.9 the limit is 23.4: a perimeter of 23.4 is still refused, one of
  // 23.6 goes on.
  if (perimeter <= kPerimeterFactor * c.minSize)
    return false;
  // The shortest edge length accepted by the node counts below. A minimum size of 3.9 and a
  // tolerance of 0.01 give 3.95.
  const double smallest = c.minSize + kToleranceFactor * c.tolerance;

  // Rows given by their outer diameter get the height between the hole and that diameter,
  // measured between the sides of the polygon of the hole's nodes.
  if (!kind.oblong && rows.nbDiameterRows > 0)
  {
    double pair[2] = {};
    if (FAILED(feature.GetGeometricParameter(0, pair)))
      return false;
    const double holeDiameter = pair[1];
    double given = 0.0;
    bool converted = false;
    for (int i = 0; i < rows.nbRows; ++i)
    {
      if (!rows.diameterRows[i])
        continue;
      // DiameterToHeight measures from the hole, while a row needs its own thickness, so the
      // height already given to earlier diameter rows is taken off. Distances of 3 and 7 for two
      // such rows become heights 3 and 4. A negative distance refuses the hole.
      const double height = VyrQelMath::DiameterToHeight(holeDiameter, rows.diameters[i]);
      if (height < 0.0)
        return false;
      rows.heights[i] = height - given;
      given += rows.heights[i];
      converted = true;
    }
    if (converted)
    {
      // The correction below depends on the number of sides. An imposed count is used as it
      // stands; otherwise the number is estimated, from the washer for a circular hole or from the
      // perimeter for other shapes, and then adjusted to the studio's parity.
      int n = rows.nbElements;
      if (n <= 0)
      {
        bool circular = false;
        double holePerimeter = 0.0;
        double diameter = 0.0;
        c.services->IsCircularHole(tags, circular, holePerimeter, diameter);
        if (circular)
          n = VyrQelMath::NbNodesForWasher(holeDiameter / 2.0, rows.nbRows, rows.heights, c.meshSize, smallest);
        else
          n = VyrQelMath::ComputeNumberOfNode(perimeter, c.meshSize);
        if (c.parityMode > 0)
          n = VyrQelMath::Parity(n, perimeter, c.meshSize, 1);
      }
      if (n <= 0)
        return false;
      // The division is left out in a simplex-only studio. Elsewhere a ratio of 0.75 turns a
      // height of 3 into 4, and only rows given by a diameter are changed. It has to follow the
      // node estimate, which takes the undivided heights.
      if (!c.studio->IsSimplexOnly())
      {
        const double ratio = VyrQelMath::HeightToLength(n);
        // Refuses the hole before a zero or negative ratio could reach the division.
        if (ratio <= 0.0)
          return false;
        for (int i = 0; i < rows.nbRows; ++i)
          if (rows.diameterRows[i])
            rows.heights[i] /= ratio;
      }
    }
  }

  bool contour = false;
  c.services->IsHoleContour(tags, contour);
  if (contour)
  {
    // Several rows are kept on circular and oblong contours; any other shape is reduced to one
    // row.
    if (rows.nbRows >= 2)
    {
      // Oblong holes are never round: their rows are kept without that test.
      bool circular = true;
      if (!kind.oblong)
      {
        double holePerimeter = 0.0;
        double diameter = 0.0;
        c.services->IsCircularHole(tags, circular, holePerimeter, diameter);
      }
      if (circular)
      {
        int layers = rows.nbRows;
        // The services may change the number of rows on a support that is not plane. The answer
        // counts only on success and above 0, and is capped at three because the row arrays hold
        // no more.
        if (SUCCEEDED(c.services->UpdateNbWasherLayersOnNonPlanSupport(tags, layers, rows.heights)) && layers > 0)
          rows.nbRows = std::min(layers, Steps::kMaxRows);
      }
      else
        rows.nbRows = 1;
    }
    // The flange test concerns the rows, so a hole without rows is accepted without it.
    if (rows.nbRows >= 1)
    {
      bool fit = false;
      c.services->CheckFlangeHole(tags, fit);
      if (!fit)
        return false;
    }
  }

  // Settles the parity for a round hole in one piece when neither the studio nor an imposed count
  // has done so.
  if (!kind.oblong && hole.parity == 0 && nbPartitions == 1 && rows.nbElements <= 0)
  {
    // Here the tags are those of the edge itself, not those of its support as above.
    VyrRawCollint own;
    partitions.FillTags(own);
    bool planar = false;
    c.services->IsPlanarContour(own, kToleranceFactor * c.tolerance, planar);
    bool circular = false;
    double holePerimeter = 0.0;
    double diameter = 0.0;
    c.services->IsCircularHole(own, circular, holePerimeter, diameter);
    // Passes -1.0 as radius when the contour is not circular.
    const double radius = circular ? diameter / 2.0 : -1.0;
    int n = VyrQelMath::NbNodesForWasher(radius, rows.nbRows, rows.heights, rows.sizeValue, smallest);
    double firstLength = 0.0;
    VyrQelStServices::ComputeLength(partitions[0], firstLength);
    // An odd count may grow by one if the edges stay long enough. With a shortest length of 3.95
    // and n = 5, an edge of 40 gives 40 / 6 = 6.67, so n becomes 6 and no parity is forced; an
    // edge of 23.6 gives 3.93, n stays 5 and parity 1 is set. The count itself is not passed on.
    if (rows.nbRows < 2 && n % 2 != 0 && planar && firstLength / (n + 1) > smallest)
      ++n;
    if (n % 2 != 0 && n != kSpecialOddCount)
      hole.parity = 1;
  }
  return true;
}

// The specification of one hole, filled and registered. The result is a registration's failure, else S_OK.
HRESULT MakeSpec(VyrEQelStRule& rule, const Context& c, const Steps::Kind& kind, const HoleSpec& hole,
                 VyrQelStListOfPartitions& partitions, int& registered)
{
  registered = 0;
  VyrIQelStSpec* spec = nullptr;
  const char* type = hole.boundaryLayer ? "VyrQelStudioBoundaryLayerSpec" : "VyrQelStudioHoleSpec";
  // A spec that cannot be created leaves this hole without a washer and lets the loop over the
  // holes go on.
  if (FAILED(rule.CreateSpec(type, rule.GetSpecMode(), spec)) || !spec)
    return S_OK;
  const Rows& rows = hole.rows;
  // The writes sit in a lambda so that a failing VYR_TRY leaves only the lambda and the spec is
  // still released below.
  const auto fill = [&]() -> HRESULT {
    const VyrUnicodeString isometric("Isometric");
    VYR_TRY(rule.SetAttribute(spec, "DistributionType", 1, &isometric));
    if (rows.nbElements > 0)
      VYR_TRY(rule.SetAttribute(spec, "NbElements", 1, &rows.nbElements));
    VYR_TRY(rule.SetAttribute(spec, "NbMinEdges", 1, &rows.nbMinEdges));
    VYR_TRY(rule.SetAttribute(spec, "SizeValue", 1, &rows.sizeValue));
    if (rows.nbRows > 0)
    {
      std::vector<double> heights(rows.heights, rows.heights + rows.nbRows);
      // A boundary layer needs positive heights, so zero or negative ones take the minimum size:
      // 2.0 and 0.0 become 2.0 and 3.9 when that size is 3.9. The copy is needed because hole is
      // const.
      if (hole.boundaryLayer)
        for (double& height : heights)
          if (height <= 0.0)
            height = c.minSize;
      VYR_TRY(rule.SetAttribute(spec, "SizeLayers", rows.nbRows, heights.data()));
    }
    if (hole.boundaryLayer && !kind.oblong)
    {
      const int washer = 1;
      VYR_TRY(rule.SetAttribute(spec, "WasherMode", 1, &washer));
    }
    VYR_TRY(rule.SetPartitions(spec, partitions));
    if (hole.parity != 0)
      VYR_TRY(rule.SetAttribute(spec, "ForceParity", 1, &hole.parity));
    return S_OK;
  };
  HRESULT result = S_OK;
  if (SUCCEEDED(fill()))
  {
    // Comes after all the attributes and partitions, since the compatibility check in RegisterSpec
    // looks at the spec as filled. A conflict returns success with registered at 0 and prints
    // nothing.
    const HRESULT registration = rule.RegisterSpec(spec, registered);
    if (FAILED(registration))
    {
      VyrQelTraceServices::_Print->TraPrint("%s::Execute: registration of a spec failed (%d)\n", kind.name,
                                            static_cast<int>(registration));
      spec->Dump(1, VyrQelTraceServices::_Print);
      result = registration;
    }
  }
  // Gives back the reference received from CreateSpec, whether or not the spec was filled and
  // registered.
  spec->Release();
  return result;
}

bool TraceAsked(VyrIQelStudio* studio)
{
  // Without a debugger, or when its state cannot be read, no trace is printed.
  VyrQelDebugger* debugger = studio->GetDebugger();
  VyrQelDebugOptions options;
  return debugger && SUCCEEDED(debugger->GetState(options)) && options.Trace != 0;
}
}  // namespace

// Runs one washer rule before meshing: bind the studio, read the rows once, then decide and create
// a spec hole by hole. Round and oblong rules share it and differ through kind.
HRESULT VyrQelStHoleRuleSteps::Execute(VyrEQelStRule& rule, const Kind& kind, VyrBaseUnknown* context,
                                       VyrQelRuleProcessPhase phase)
{
  if (!context)
    return E_UNEXPECTED;
  if (phase != VyrQelRulePhaseBeforeMesh)
    return S_FALSE;
  const double start = VyrQelTimer(0);
  VYR_TRY(rule.SetContext(context));
  // The guard resets the rule's context on each return below, including those hidden in VYR_TRY.
  struct Reset
  {
    VyrEQelStRule& rule;
    ~Reset() { rule.ResetContext(); }
  } reset{rule};

  Context c;
  // Holds a reference to the studio until the method ends, while the context carries a plain
  // pointer.
  VyrIQelStudio_var studio;
  studio.CastTo(context, IID_VyrIQelStudio);
  c.studio = studio;
  if (!c.studio)
    return VYR_FAIL("the rule's context is not a studio");
  c.services = c.studio->GetFeatureRecognitionServices();
  if (!c.services)
    return E_UNEXPECTED;
  // The sizes and tolerance are taken from the studio passed in and stay in force if the execution
  // moves to the work studio below.
  c.meshSize = c.studio->GetMeshSize();
  c.minSize = c.studio->GetMinMeshSize(1);
  c.tolerance = c.studio->GetGeometricTolerance();
  const bool trace = TraceAsked(c.studio);
  VyrQelFeatureSelection* selection = nullptr;
  rule.GetSelection(selection);
  VyrQelRulesSet* rules = c.studio->GetRulesSet();
  if (!selection || !rules)
    return VYR_FAIL("the rule has no selection or the studio no rules set");

  // With the hole partitioning on, the specs go on the pieces of the work studio.
  static const VyrSwitch partitioning("VyrQelStHolepartitionning");
  auto* subsets = dynamic_cast<VyrQelStudioSubsetManager*>(c.studio->GetSubsetManager());
  if (partitioning.IsOn() && subsets && subsets->GetWorkStudio())
  {
    // The rule must be bound again, because CreateSpec and RegisterSpec use its own studio.
    // Changing c.studio alone would look up pieces in one studio and register specs in the other.
    rule.ResetContext();
    VYR_TRY(rule.SetContext(subsets->GetWorkStudio()));
    c.studio = subsets->GetWorkStudio();
    c.inGlobalStudio = 0;
  }

  Rows rows;
  VYR_TRY(ReadRows(rule, kind.oblong, c.minSize, c.meshSize, rows));
  // Read after the possible change of studio, so it is the mode of the studio that receives the
  // specs.
  c.parityMode = c.studio->GetParityMode();

  VyrQelList<VyrQelGeometricFeature> features;
  rules->GetGeometricFeatures(features, kind.oblong ? kOblongHoleShape : kRoundHoleShape);
  int nbFeatures = 0;
  int inScope = 0;
  int nbRegistered = 0;
  HRESULT result = S_OK;
  for (int i = 0; i < features.Size(); ++i)
  {
    VyrQelGeometricFeature* feature = features[i];
    if (!feature)
      break;
    ++nbFeatures;
    if (!feature->IsInScope(selection))
      continue;
    ++inScope;
    VyrRawCollint tags;
    VyrRawCollint second;
    // A feature whose supports cannot be found is passed over, as is one that gives no partition
    // or more than two; neither makes the rule fail.
    if (FAILED(feature->GetSupports(tags, second, nullptr, c.inGlobalStudio)))
      continue;
    VyrQelStListOfPartitions partitions(4);
    partitions.Add(c.studio, tags, 0);
    if (partitions.GetNumberOf() < 1 || partitions.GetNumberOf() > 2)
      continue;
    // Each hole starts from the rule's rows: what one hole changes is its own.
    HoleSpec hole;
    hole.rows = rows;
    if (!PrepareHole(c, kind, *feature, partitions, hole))
      continue;
    int registered = 0;
    const HRESULT made = MakeSpec(rule, c, kind, hole, partitions, registered);
    // A failed registration does not stop the other holes; the last failure becomes the result.
    if (FAILED(made))
      result = made;
    nbRegistered += registered;
  }

  if (trace)
  {
    const double cpu = VyrQelTimer(0) - start;
    VyrQelTraceServices::_Print->TraPrint("%s::Execute: holes in scope %d, specs registered %d, HR %d, Cpu %f\n",
                                          kind.name, inScope, nbRegistered, static_cast<int>(result), cpu);
  }
  // Written whether or not a trace is asked for: features found, holes in scope, specs registered.
  VyrQelTraceServices::_MshRef->TraPrint("%s %d %d %d\n", kind.name, nbFeatures, inScope, nbRegistered);
  return result;
}

// A failing count is treated like an absent value, so callers fall back on their defaults.
bool VyrQelStHoleRuleSteps::HasValue(const VyrQelExtIRule& rule, const char* name)
{
  int count = 0;
  return SUCCEEDED(rule.GetNumberOfValues(name, count)) && count > 0;
}

bool VyrQelStHoleRuleSteps::IsOn(const VyrQelExtIRule& rule, const char* name)
{
  unsigned char on = 0;
  return SUCCEEDED(rule.IsSwitchOn(name, on)) && on != 0;
}

// A usable minimum goes before the exact count. NbMinElements 2 with NbElements 8 is refused
// because 2 is below 3, while 0 with 8 passes on the 8; with neither given the count is 0 and is
// refused. A passing rule leaves error untouched, so the caller sets it to null beforehand.
HRESULT VyrQelStHoleRuleSteps::CheckEdgeCount(const VyrQelExtIRule& rule, const VyrUnicodeString& ruleName,
                                              VyrQelError*& error)
{
  int minElements = 0;
  int elements = 0;
  if (HasValue(rule, "NbMinElements"))
    VYR_TRY(rule.GetParameter("NbMinElements", 1, &minElements));
  if (HasValue(rule, "NbElements"))
    VYR_TRY(rule.GetParameter("NbElements", 1, &elements));
  const char* counted = minElements >= 1 ? "NbMinElements" : elements > 0 ? "NbElements" : "";
  const int count = minElements >= 1 ? minElements : elements;
  if (count < kMinEdgesAroundHole)
    error = MakeError("RuleERR_0017", 2, {ruleName, VyrUnicodeString(counted)});
  return S_OK;
}

VyrQelError* VyrQelStHoleRuleSteps::MakeError(const char* key, int type,
                                             std::initializer_list<VyrUnicodeString> parameters)
{
  auto* error = new VyrQelError(key, "VyrQelRulesError");
  error->SetInformationOnErrorType(type);
  const std::vector<VyrUnicodeString> texts(parameters);
  error->SetNLSDiagnosticParams(static_cast<int>(texts.size()), texts.data());
  error->Register(nullptr);
  return error;
}

VyrUnicodeString VyrQelStHoleRuleSteps::Length(double value, VyrBaseUnknown* units)
{
  VyrUnicodeString text;
  // When the value cannot be shown with its unit the bare number is used, so the text of a message
  // still carries it.
  if (FAILED(VyrQelUnitsServices::ShowValueWithMagnitude("Length", value, 1, text, units, -1)))
    text.BuildFromNum(value);
  return text;
}

HRESULT VyrQelStHoleRuleSteps::CheckRange(const VyrUnicodeString& ruleName, const VyrQelFeatureSelection& selection,
                                          int index, VyrBaseUnknown* units, bool missingFails, VyrQelError*& error)
{
  const VyrQelGeometricFeature::ParameterInfos* infos =
      VyrQelGeometricFeature::GetParameterInfos(selection.GetType(), index);
  // The caller decides through missingFails whether a feature type without this parameter is a
  // failure or simply has nothing to check.
  if (!infos)
    return missingFails ? E_FAIL : S_OK;
  const VyrUnicodeString name = VyrMsgCatalog::BuildMessage("VyrQelServantModel", infos->Name, {},
                                                            VyrUnicodeString(infos->Name));
  unsigned char flags[2] = {};
  double range[2] = {};
  VYR_TRY(selection.GetParameterRange(index, flags, range));
  // The flags tell which bounds are given, and an absent bound is not tested. A lower bound of -1
  // gives RuleERR_0014, the bounds 5 and 3 give RuleERR_0015, and equal bounds pass. The first
  // finding is the only one reported.
  if (flags[0] && range[0] < 0.0)
    error = MakeError("RuleERR_0014", 2, {ruleName, name, Length(range[0], units)});
  else if (flags[1] && range[1] < 0.0)
    error = MakeError("RuleERR_0014", 2, {ruleName, name, Length(range[1], units)});
  else if (flags[0] && flags[1] && range[1] < range[0])
    error = MakeError("RuleERR_0015", 2, {ruleName, name, Length(range[0], units), Length(range[1], units)});
  return S_OK;
}

// Appends to text instead of replacing it, and adds nothing when the range cannot be read. A lower
// bound of 5 without an upper one reads "[5, -)", apart from the unit and a translated closing
// sign.
HRESULT VyrQelStHoleRuleSteps::RangeText(const VyrQelFeatureSelection* selection, int index, VyrBaseUnknown* units,
                                         VyrUnicodeString& text)
{
  if (!selection)
    return E_FAIL;
  unsigned char flags[2] = {};
  double range[2] = {};
  VYR_TRY(selection->GetParameterRange(index, flags, range));
  text += "[";
  text += flags[0] ? Length(range[0], units) : VyrUnicodeString("-");
  text += ", ";
  text += flags[1] ? Length(range[1], units) : VyrUnicodeString("-");
  text += VyrMsgCatalog::BuildMessage("VyrIQelRule", "RightOpenInterval", {}, VyrUnicodeString(")"));
  return S_OK;
}

// Builds the tail of a rule's description; a count that is absent, unreadable or 0 is left out.
// diameters is read only where diameterRows marks a row, so both may be null together.
void VyrQelStHoleRuleSteps::AppendCountsAndHeights(const VyrQelExtIRule& rule, VyrBaseUnknown* units,
                                                   const bool* diameterRows, const double* diameters,
                                                   VyrUnicodeString& text)
{
  int count = 0;
  if (HasValue(rule, "NbElements") && SUCCEEDED(rule.GetParameter("NbElements", 1, &count)) && count != 0)
  {
    text += VyrMsgCatalog::BuildMessage("VyrIQelRule", "NbEdges", {}, VyrUnicodeString(", Number of edges="));
    text += VyrUnicodeString::FromNum(count);
  }
  count = 0;
  if (HasValue(rule, "NbMinElements") && SUCCEEDED(rule.GetParameter("NbMinElements", 1, &count)) && count != 0)
  {
    text += VyrMsgCatalog::BuildMessage("VyrIQelRule", "MinNbEdges", {},
                                        VyrUnicodeString(", Minimum number of edges="));
    text += VyrUnicodeString::FromNum(count);
  }
  int rows = 0;
  if (HasValue(rule, "NbRows"))
    rule.GetParameter("NbRows", 1, &rows);
  // The message of each row's text in catalog "VyrIQelRule", and its default.
  struct RowText
  {
    const char* key;
    const char* text;
  };
  static constexpr RowText kDiameterTexts[kMaxRows] = {
      {"Diameter1", ", layer diameter 1="}, {"Diameter2", ", layer diameter 2="}, {"Diameter3", ", layer diameter 3="}};
  static constexpr RowText kHeightTexts[kMaxRows] = {
      {"Height1", ", layer height 1="}, {"Height2", ", layer height 2="}, {"Height3", ", layer height 3="}};
  static constexpr RowText kNoHeightTexts[kMaxRows] = {{"NoHeight1", ", layer height 1=no height"},
                                                       {"NoHeight2", ", layer height 2=no height"},
                                                       {"NoHeight3", ", layer height 3=no height"}};
  const auto message = [](const RowText& row) {
    return VyrMsgCatalog::BuildMessage("VyrIQelRule", row.key, {}, VyrUnicodeString(row.text));
  };
  // NbRows is not limited when it is stored, so the loop is held to the three rows that the tables
  // contain.
  for (int i = 0; i < std::min(rows, kMaxRows); ++i)
  {
    if (diameterRows && diameterRows[i])
    {
      // A row given by diameter never shows its height; a negative diameter leaves the row out of
      // the text.
      if (diameters[i] >= 0.0)
      {
        text += message(kDiameterTexts[i]);
        text += Length(diameters[i], units);
      }
      continue;
    }
    int use = 0;
    rule.GetParameterUse(kHeights[i], use);
    double height = 0.0;
    const bool valued = HasValue(rule, kHeights[i]) && SUCCEEDED(rule.GetParameter(kHeights[i], 1, &height));
    // A height that is set and in use is shown, or left out if negative. A row without a value, or
    // one not in use, is announced as having no height.
    if (valued && use != 0)
    {
      if (height >= 0.0)
      {
        text += message(kHeightTexts[i]);
        text += Length(height, units);
      }
    }
    else
      text += message(kNoHeightTexts[i]);
  }
}

// Sets the rows from the preferences. Each variable holds its default before the read, so a read
// that writes nothing leaves one row and heights of 3.9.
void VyrQelStHoleRuleSteps::ReadRowSettings(VyrQelExtIRule& rule, VyrSysPreferenceRepository& repository,
                                            const RowKeys& keys)
{
  int rows = 1;
  repository.ReadPreference(keys.rows, rows);
  rule.SetParameter("NbRows", 1, &rows);
  for (int i = 0; i < kMaxRows; ++i)
  {
    double height = kDefaultRowSize;
    repository.ReadPreference(keys.heights[i], height);
    // The height is stored even for a row that is switched off, so it is there when the switch is
    // turned on.
    rule.SetParameter(kHeights[i], 1, &height);
    // The first row is switched off by default: it then takes the minimum size.
    int on = i == 0 ? 0 : 1;
    repository.ReadPreference(keys.switches[i], on);
    rule.SetSwitchPosition(kHeights[i], on > 0 ? 1 : 0);
  }
}
