/*
 * Sets up a mesh part the way a host does and runs whole mesh requests on it. The constructors
 * turn a size, shape and order into a rules text, declare the late types, make the manager,
 * analysis, feature and part, then give the part its body and its rules. Mesh asks the feature for
 * its mesher and runs it on the part, after which the nodes, elements, stored bytes and reported
 * errors can be read. Specifications and their supports are added between construction and a
 * request, and stay referenced until the destructor. The reported errors are shared by all parts,
 * not kept in one.
 */
#include "VyrTestHostPart.h"

#include "VyrHostBeamMesher.h"
#include "VyrHostPartitionHexMesher.h"
#include "VyrHostRules.h"
#include "VyrHostRun.h"
#include "VyrTestConnector.h"
#include "VyrTestDistribution.h"
#include "VyrTestCorpus.h"
#include "VyrTestReplay.h"

#include "VyrCell.h"
#include "VyrError.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelRule.h"
#include "VyrIQelStreamAccess.h"
#include "VyrListPtr.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrQelElement.h"
#include "VyrQelErrorServices.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStreamServices.h"
#include "VyrStepReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace
{
// The largest distance from the line at which OnSegment still takes a point as lying on it.
constexpr double kOnSegment = 1e-3;

// The host's rules of a command, of one element size and shape, as the part's parameter holds them.
VyrUnicodeString CommandRules(VyrHostCommand command, double size, VyrHostShape shape, int order,
                              VyrQelRulesSet_var* kept = nullptr)
{
  std::string message;
  VyrHostOptions options;
  options.Command = command;
  options.Size = size;
  options.Shape = shape;
  options.Order = order;
  VyrQelRulesSet_var rules;
  EXPECT_EQ(VyrHostRules::Build(options, rules, message), S_OK) << message;
  VyrUnicodeString text;
  EXPECT_EQ(VyrQelRulesSetServicesPrivate::WriteToBuffer(rules.Get(), text), S_OK);
  // For a caller that must read a parameter back from the rules, which the text alone does not
  // offer.
  if (kept)
    *kept = rules;
  return text;
}

VyrUnicodeString SurfaceRules(double size, VyrHostShape shape = VyrHostShape::QuadDominant, int order = 1)
{
  return CommandRules(VyrHostCommand::Surface, size, shape, order);
}
}  // namespace

VyrBody_var VyrTestMadeExample(const char* name)
{
  // With the test program at /src/build/rel/tests/t, the two parent_path calls give /src/build/rel
  // and the two steps up give /src. The link in /proc exists on Linux only, so elsewhere the
  // variable must be set.
  std::filesystem::path root;
  if (const char* source = std::getenv("VYR_SOURCE_DIR"))
    root = source;
  else  // the build folder is the parent of the tests' folder, and two below the sources
    root = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / ".." / "..";
  const std::string path = (root / "examples" / "made" / (std::string(name) + ".step")).string();
  VyrBody_var body;
  std::string message;
  EXPECT_EQ(VyrStepReader::Read(path.c_str(), body, &message), S_OK) << message;
  return body;
}

std::unique_ptr<VyrTestHostPart> VyrTestMeshedCorpusPart(const std::string& file, double size)
{
  const std::string path = VyrTestSharedFolder() + "/corpus/" + file;
  VyrBody_var body;
  std::string message;
  EXPECT_EQ(VyrStepReader::Read(path.c_str(), body, &message), S_OK) << message;
  auto part = std::make_unique<VyrTestHostPart>(body, file.c_str(), size);
  // A failed expectation is recorded and the function goes on, so the caller gets a part object
  // even when it holds no elements.
  EXPECT_TRUE(SUCCEEDED(part->Mesh())) << file;
  EXPECT_GT(part->Elements(), 0) << file;
  return part;
}

VyrTestHostPart::VyrTestHostPart(VyrBody_var body, const char* name, double size, VyrHostShape shape, int order)
    : _body(body)
{
  std::string message;
  EXPECT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  const VyrUnicodeString text = SurfaceRules(size, shape, order);
  // Each type is declared on the one before it, and all of them before the feature is made, since
  // the feature's late type is what leads Mesh to the mesher.
  VyrMetaClass::LateType("VyrQelTopologyMesher", "VyrQelMesher_Memory");
  VyrMetaClass::LateType("VyrQelSurfaceRulesMesher", "VyrQelTopologyMesher");
  VyrMetaClass::LateType("VyrQelSurfaceRulesMesher_Memory", "VyrQelSurfaceRulesMesher");
  VyrQelMeshManagerServices::CreateManager(_manager);
  _analysis = new VyrObject("VyrHostAnalysis");
  _manager->SetFeature(_analysis);
  _feature = new VyrObject(VyrHostRules::MesherLateType(VyrHostCommand::Surface));
  _manager->CreateMeshPart(name, VyrHostRules::PartKind(VyrHostCommand::Surface), _feature, _part);
  _support = new VyrQelPath();
  _support->SetBody(_body.Get());
  _part->SetSupport(_support);
  _part->SetParameter("Mesh", VyrHostRules::RulesParameter(VyrHostCommand::Surface), text);
}

VyrTestHostPart::VyrTestHostPart(VyrBody_var body, const char* name, VyrHostCommand command, double size,
                                 VyrHostShape shape, int order)
    : _body(body)
{
  std::string message;
  EXPECT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  // Other commands are refused here because the last branch below would declare the surface
  // mesher's types for them.
  EXPECT_TRUE(command == VyrHostCommand::Surface || command == VyrHostCommand::Hex ||
              command == VyrHostCommand::Beam);
  VyrQelRulesSet_var rules;
  // The rule set is kept beside its text because a hex part also needs one parameter out of it, at
  // the end.
  const VyrUnicodeString text = CommandRules(command, size, shape, order, &rules);
  VyrMetaClass::LateType("VyrQelTopologyMesher", "VyrQelMesher_Memory");
  if (command == VyrHostCommand::Hex)
    VyrHostPartitionHexMesher::DeclareLateTypes();
  else if (command == VyrHostCommand::Beam)
    VyrHostBeamMesher::DeclareLateTypes();
  else
  {
    VyrMetaClass::LateType("VyrQelSurfaceRulesMesher", "VyrQelTopologyMesher");
    VyrMetaClass::LateType("VyrQelSurfaceRulesMesher_Memory", "VyrQelSurfaceRulesMesher");
  }
  VyrQelMeshManagerServices::CreateManager(_manager);
  _analysis = new VyrObject("VyrHostAnalysis");
  _manager->SetFeature(_analysis);
  _feature = new VyrObject(VyrHostRules::MesherLateType(command));
  _manager->CreateMeshPart(name, VyrHostRules::PartKind(command), _feature, _part);
  _support = new VyrQelPath();
  _support->SetBody(_body.Get());
  _part->SetSupport(_support);
  _part->SetParameter("Mesh", VyrHostRules::RulesParameter(command), text);
  if (command != VyrHostCommand::Hex)
    return;
  // What the host writes on a hex part beside the rules: the shape asked for and the tetrahedra's kind.
  _part->SetParameter("Mesh", "HexShape",
                      shape == VyrHostShape::Hexahedra ? VyrHostPartitionHexMesher::kHexOnlyShape
                                                       : VyrHostPartitionHexMesher::kHexDominantShape);
  // Stays 0, and is written as 0, when no rule holds the parameter.
  int nonHex = 0;
  if (VyrIQelRule* rule = rules ? rules->LocateParameter("NonHexShapeAndOrder") : nullptr)
    rule->GetParameter("NonHexShapeAndOrder", 1, &nonHex);
  _part->SetParameter("Mesh", "NonHexShapeAndOrder", nonHex);
}

VyrTestHostPart::VyrTestHostPart(VyrBody_var body, const char* name, const VyrHostOptions& options) : _body(body)
{
  std::string message;
  EXPECT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  EXPECT_EQ(options.Command, VyrHostCommand::Surface);
  VyrQelRulesSet_var rules;
  EXPECT_EQ(VyrHostRules::Build(options, rules, message), S_OK) << message;
  VyrUnicodeString text;
  // Without a rule set the text stays as constructed, and the parameter is still written with it.
  if (rules)
  {
    EXPECT_EQ(VyrQelRulesSetServicesPrivate::WriteToBuffer(rules.Get(), text), S_OK);
  }
  // The late types, the feature and the name of the rules parameter all depend on the mesher
  // chosen, so the three calls must be given the same options.Mesher.
  VyrHostRules::DeclareSurfaceLateTypes(options.Mesher);
  VyrQelMeshManagerServices::CreateManager(_manager);
  _analysis = new VyrObject("VyrHostAnalysis");
  _manager->SetFeature(_analysis);
  _feature = new VyrObject(VyrHostRules::MesherLateType(options.Command, options.Mesher));
  _manager->CreateMeshPart(name, VyrHostRules::PartKind(options.Command), _feature, _part);
  _support = new VyrQelPath();
  _support->SetBody(_body.Get());
  _part->SetSupport(_support);
  _part->SetParameter("Mesh", VyrHostRules::RulesParameter(options.Command, options.Mesher), text);
}

VyrTestHostPart::VyrTestHostPart(VyrTestHostPart& sibling, const char* name, double size)
    : _body(sibling._body), _ownsManager(false), _manager(sibling._manager), _analysis(sibling._analysis)
{
  // The sibling's manager and analysis are shared, with references of this part's own that its
  // destructor gives back. The library is not loaded nor are late types declared here: that counts
  // on the sibling having done so for the surface mesher.
  _manager->AddRef();
  _analysis->AddRef();
  const VyrUnicodeString text = SurfaceRules(size);
  _feature = new VyrObject(VyrHostRules::MesherLateType(VyrHostCommand::Surface));
  _manager->CreateMeshPart(name, VyrHostRules::PartKind(VyrHostCommand::Surface), _feature, _part);
  _support = new VyrQelPath();
  _support->SetBody(_body.Get());
  _part->SetSupport(_support);
  _part->SetParameter("Mesh", VyrHostRules::RulesParameter(VyrHostCommand::Surface), text);
}

VyrTestHostPart::~VyrTestHostPart()
{
  // The specifications go before the connectors and paths put under them, and both before the
  // support and the part.
  for (VyrIQelLocalSpecification* spec : _specs)
    spec->Release();
  for (VyrBaseUnknown* held : _held)
    held->Release();
  // The list outlives the part, so it is emptied to keep this part's errors out of what a later
  // test reads.
  VyrQelErrorServices::ClearReportedErrors();
  _support->Release();
  _part->Release();
  // Only the part that set the analysis on the manager takes it off. A sibling is destroyed first,
  // and clearing it there would strip the analysis from a manager still in use.
  if (_ownsManager)
    _manager->SetFeature(nullptr);
  _manager->Release();
  _analysis->Release();
  _feature->Release();
}

HRESULT VyrTestHostPart::Mesh()
{
  // Done before anything can fail, so that ReportedKeys tells of this request alone, even one that
  // ends in E_NOINTERFACE.
  VyrQelErrorServices::ClearReportedErrors();
  VyrIQelMesher* mesher = nullptr;
  if (FAILED(_feature->QueryInterface(IID_VyrIQelMesher, reinterpret_cast<void**>(&mesher))) || !mesher)
    return E_NOINTERFACE;
  const HRESULT result = mesher->Mesh(_part);
  mesher->Release();
  return result;
}

HRESULT VyrTestHostPart::Mesh(bool& replayed)
{
  // The lambda calls the overload without arguments, so the request is the plain one and this does
  // not recurse.
  return VyrTestRunRequest([this] { return Mesh(); }, replayed);
}

HRESULT VyrTestHostPart::Mesh(std::string& traced)
{
  return VyrTestRunRequest([this] { return Mesh(); }, traced);
}

std::vector<unsigned char> VyrTestHostPart::Stored(const char* component) const
{
  std::vector<unsigned char> bytes;
  VyrIQelStreamAccess* stream = VyrQelStreamServices::GetStreamForFeature(_part, component, 0);
  // No stream, a failed read and a null buffer all give the same empty result.
  if (!stream)
    return bytes;
  std::uint32_t length = 0;
  const unsigned char* buffer = nullptr;
  // Copied while the stream is still held, so the result does not depend on its buffer after the
  // release.
  if (SUCCEEDED(stream->GetBuffer(length, buffer)) && buffer)
    bytes.assign(buffer, buffer + length);
  stream->Release();
  return bytes;
}

int VyrTestHostPart::Elements() const
{
  int count = 0;
  // Null entries are stepped over, not counted.
  for (VyrQelElement* element : VyrQelMeshPartElementIter(_part))
    count += element ? 1 : 0;
  return count;
}

std::vector<VyrTestHostPart::Point> VyrTestHostPart::Nodes() const
{
  std::vector<Point> nodes;
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(_part))
  {
    const double* xyz = node->GetCoordinates();
    nodes.push_back({xyz[0], xyz[1], xyz[2]});
  }
  return nodes;
}

bool VyrTestHostPart::OnSegment(const Point& p, const Point& a, const Point& b)
{
  const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  // The place of p's projection along the segment, 0 at a and 1 at b. From (0, 0, 0) to (10, 0,
  // 0), the point (4, 0.0005, 0) gives 40 / 100 = 0.4 and lies 0.0005 off the line, so it is on
  // the segment. If a and b coincide, t is not a number and the last comparison answers false.
  const double t = ((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1] + (p[2] - a[2]) * d[2]) / length2;
  // Leaves out the end nodes. The margin is a share of the length: on a segment of 10 it is
  // 0.00001 at either end.
  if (t <= 1e-6 || t >= 1.0 - 1e-6)
    return false;
  return std::hypot(a[0] + t * d[0] - p[0], a[1] + t * d[1] - p[1], a[2] + t * d[2] - p[2]) < kOnSegment;
}

std::vector<double> VyrTestHostPart::NodesAlong(const Point& a, const Point& b) const
{
  std::vector<double> at;
  // Goes through the nodes of the whole part, so a node of another edge or face that lies on the
  // segment counts too, and coincident nodes give one entry each.
  for (const Point& p : Nodes())
    if (OnSegment(p, a, b))
      at.push_back(std::hypot(p[0] - a[0], p[1] - a[1], p[2] - a[2]));
  std::sort(at.begin(), at.end());
  return at;
}

std::string VyrTestHostPart::ReportedKeys()
{
  std::string keys;
  // A space follows each key, the last one too: keys A and B give "A B ", and no errors give an
  // empty string.
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    keys += error->GetKey() + " ";
  return keys;
}

VyrIQelLocalSpecification* VyrTestHostPart::Create(const char* lateType, const char* component)
{
  VyrBaseUnknown* owner = _part->GetComponent(component);
  void* found = nullptr;
  EXPECT_TRUE(owner && SUCCEEDED(owner->QueryInterface(IID_VyrIQelLocalSpecificationAccess, &found)));
  if (!found)
    return nullptr;
  auto* access = static_cast<VyrIQelLocalSpecificationAccess*>(found);
  VyrIQelLocalSpecification* spec = nullptr;
  EXPECT_EQ(access->CreateSpecification(_part, lateType, nullptr, spec), S_OK);
  access->Release();
  // The list keeps the reference that came with the creation, and the destructor releases it, so
  // callers must not release what they get.
  if (spec)
    _specs.push_back(spec);
  return spec;
}

void VyrTestHostPart::AddSupport(VyrIQelLocalSpecification* spec, const char* list,
                                 const std::vector<VyrCell*>& cells, bool throughConnector)
{
  VyrQelPath* path = nullptr;
  if (throughConnector)
  {
    VyrBaseUnknown* connector = VyrTestMakeConnector(_support, cells);
    // Held until the destructor, which lets go of the specifications first; the path is released
    // below, once it is in the list.
    _held.push_back(connector);
    path = VyrTestConnectorPath(connector);
  }
  else
    path = VyrTestCellsPath(_support, cells);
  VyrQelListOfPath paths;
  paths.Append(path);
  path->Release();
  EXPECT_EQ(spec->AddSupports(list, paths), S_OK);
}

void VyrTestHostPart::AddSupport(VyrIQelLocalSpecification* spec, const char* list, VyrBody* other,
                                 const std::vector<VyrCell*>& cells)
{
  auto* otherPath = new VyrQelPath();
  otherPath->SetBody(other);
  // The cells' path is built on this one, so it is kept as long as the connectors are.
  _held.push_back(otherPath);
  VyrQelPath* path = VyrTestCellsPath(otherPath, cells);
  VyrQelListOfPath paths;
  paths.Append(path);
  path->Release();
  EXPECT_EQ(spec->AddSupports(list, paths), S_OK);
}

bool VyrTestHostPart::Distribute(VyrCell* edge, int elements)
{
  constexpr const char* kDistribution = "VyrQelStudioDistributionSpec";
  // Create can only make a specification whose type is already declared.
  VyrTestDeclareSavedSpecificationType(kDistribution);
  VyrIQelLocalSpecification* spec = Create(kDistribution);
  if (!spec)
    return false;
  AddSupport(spec, "ConnectorList", {edge});
  auto* distribution = new VyrTestDistribution();
  distribution->elements = elements;
  VyrListPtr<VyrBaseUnknown> references;
  references.Append(distribution);
  // Only this answer decides the result once the specification exists; supports that could not be
  // added show as a failed expectation in AddSupport.
  const HRESULT set = spec->SetExternalReferences("VyrQelStudioDistribution", references);
  distribution->Release();
  return SUCCEEDED(set);
}
