#include "VyrHostRun.h"

#include "VyrBody.h"
#include "VyrDevLog.h"
#include "VyrEdge.h"
#include "VyrError.h"
#include "VyrFace.h"
#include "VyrFatalError.h"
#include "VyrHostBeamMesher.h"
#include "VyrHostCheck.h"
#include "VyrHostCheckGeometry.h"
#include "VyrHostCoating.h"
#include "VyrHostInflate.h"
#include "VyrHostLayers.h"
#include "VyrHostPartitionHexMesher.h"
#include "VyrHostSweepMesher.h"
#include "VyrGuardRequest.h"
#include "VyrHostOutput.h"
#include "VyrHostRules.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelRepManagerServices.h"
#include "VyrIQelRule.h"
#include "VyrMathVector.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrQelEQCManager.h"
#include "VyrQelElement.h"
#include "VyrQelErrorServices.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelProgressManager.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrStepReader.h"
#include "VyrSurface.h"
#include "VyrTrace.h"
#include "VyrVolume.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <dlfcn.h>
#include <cstdio>
#include <ostream>
#include <string>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace
{
// Memory a mesh takes, for the check before meshing: the host mesh, the studio, the front and the
// topology together, per element. Measured at the peak on plate-with-holes: 1.37 kB a quadrangle
// (848 thousand, quad-dominant), 0.90 kB a triangle (1.95 million); this leaves half as much again.
constexpr double kBytesPerElement = 2048.0;
// A swept solid: each node of a layer holds its studio node and positions of the layer machinery,
// each hexahedron its studio and host elements (about 300 bytes each).
constexpr double kBytesPerSolidElement = 1024.0;
// Elements per S² of area: a quadrangle covers S², a triangle of side S about 0.43 S².
constexpr double kQuadrangleArea = 1.0;
constexpr double kTriangleArea = 0.4330127018922193;
// The room that a quick over-estimate of the faces' area must leave in memory for the exact area
// not to be integrated: far more than the estimate errs by on a smooth surface.
constexpr double kQuickAreaMargin = 4.0;
constexpr int kQuickAreaSamples = 8;  // a direction, over a face's parameter box

// Ctrl-C asks the library to stop through its progress manager; a second one ends at once.
volatile std::sig_atomic_t gInterruptions = 0;

void OnInterrupt(int)
{
  gInterruptions = gInterruptions + 1;
  if (gInterruptions > 1)
  {
    const char* pending = VyrHostOutput::PendingTemporary();
    if (pending[0])
      unlink(pending);
    _exit(kExitInterrupted);
  }
  VyrQelProgressManager::RequestInterruption();
}

// The progress bar on a terminal: the stage and how far it is, on one line of the error stream.
class ProgressBar
{
public:
  explicit ProgressBar(bool shown) : _shown(shown)
  {
    if (!_shown)
      return;
    VyrQelProgressManager::SetListener([this](VyrBaseUnknown*, const VyrUnicodeString& stage, int percent) {
      Draw(stage.Str(), percent);
      return gInterruptions == 0;
    });
  }
  ~ProgressBar()
  {
    VyrQelProgressManager::SetListener({});
    Clear();
  }

  void Draw(const std::string& stage, int percent)
  {
    constexpr int kWidth = 30;
    const int filled = percent * kWidth / 100;
    std::fprintf(stderr, "\r\033[K%-32.32s [%-*.*s] %3d%%", stage.c_str(), kWidth, filled,
                 "##############################", percent);
    std::fflush(stderr);
    _drawn = true;
  }
  void Clear()
  {
    if (_drawn)
      std::fprintf(stderr, "\r\033[K");
    _drawn = false;
  }

private:
  bool _shown;
  bool _drawn = false;
};

std::string Number(double value)
{
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string FileName(const std::string& path)
{
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The area of the faces, or the length of the edges of a wire.
double Measure(const VyrBody* body, VyrHostCommand command)
{
  double measure = 0.0;
  if (command == VyrHostCommand::Surface)
    for (int i = 1; i <= body->GetNumberOfCells(2); ++i)
      measure += VyrQelWdnServices::GetWetArea(static_cast<const VyrFace*>(body->GetCell(2, i)), nullptr);
  else
    for (int i = 1; i <= body->GetNumberOfCells(1); ++i)
      measure += VyrQelWdnServices::GetLength(static_cast<const VyrEdge*>(body->GetCell(1, i)), nullptr);
  return measure;
}

// An over-estimate of a face's area, quick beside the exact integral (which costs as much as a good
// part of the meshing on faces of B-splines): the area of the face's surface over its parameter box,
// which holds the face, by the midpoint rule. The exact area where the surface tells nothing.
double QuickArea(const VyrFace* face)
{
  const VyrSurface* surface = face ? face->GetSurface() : nullptr;
  VyrSurLimits limits;
  if (surface)
    surface->GetLimits(limits);
  if (!surface || limits.IsEmpty())
    return VyrQelWdnServices::GetWetArea(face, nullptr);
  double uLow = 0.0, vLow = 0.0, uHigh = 0.0, vHigh = 0.0;
  limits.GetExtremities(uLow, vLow, uHigh, vHigh);
  const double uStep = (uHigh - uLow) / kQuickAreaSamples;
  const double vStep = (vHigh - vLow) / kQuickAreaSamples;
  double sum = 0.0;
  for (int i = 0; i < kQuickAreaSamples; ++i)
    for (int j = 0; j < kQuickAreaSamples; ++j)
    {
      VyrSurEvalLocal local;
      surface->Eval(VyrSurParam(uLow + (i + 0.5) * uStep, vLow + (j + 0.5) * vStep),
                    VyrSurEvalCommand::EvalFirstDerivative, local);
      sum += (VyrMathVector(local.du) ^ VyrMathVector(local.dv)).Norm();
    }
  const double area = sum * uStep * vStep;
  return std::isfinite(area) && area > 0.0 ? area : VyrQelWdnServices::GetWetArea(face, nullptr);
}

double QuickSurfaceMeasure(const VyrBody* body)
{
  double measure = 0.0;
  for (int i = 1; i <= body->GetNumberOfCells(2); ++i)
    measure += QuickArea(static_cast<const VyrFace*>(body->GetCell(2, i)));
  return measure;
}

// Refuses a body that holds nothing of the command's dimension; the message names what is missing.
bool HasDimension(const VyrBody* body, VyrHostCommand command, std::string& message)
{
  if (command == VyrHostCommand::Sweep || command == VyrHostCommand::Hex)
  {
    int lowest = 0;
    int highest = 0;
    int domains = 0;
    VyrQelWdnServices::GetDimensions(body, lowest, highest, domains);
    if (highest == 3 && body->GetNumberOfCells(3) > 0)
      return true;
    const std::string meshes = command == VyrHostCommand::Sweep ? "sweep meshes a solid" : "hex meshes a solid";
    message = highest == 2 ? "it is a shell, not a solid: " + meshes
              : highest == 1 ? "it is a wire body, not a solid: " + meshes
                             : "it holds no solid to mesh";
    return false;
  }
  if (command == VyrHostCommand::Surface)
  {
    if (body->GetNumberOfCells(2) > 0)
      return true;
    message = "it holds no face to mesh";
    return false;
  }
  int lowest = 0;
  int highest = 0;
  int domains = 0;
  VyrQelWdnServices::GetDimensions(body, lowest, highest, domains);
  if (body->GetNumberOfCells(1) > 0 && highest == 1)
    return true;
  message = body->GetNumberOfCells(1) == 0 ? "it holds no curve to mesh"
                                           : "it is not a wire body: beams mesh the curves of a wire";
  return false;
}

// Every user error of the request: those on the part, then those reported on other objects.
std::vector<VyrError*> CollectErrors(VyrIQelMeshPart* part)
{
  std::vector<VyrError*> errors;
  for (int i = 0; i < part->GetNumberOfErrors(); ++i)
    if (VyrError* error = part->GetError(i))
      errors.push_back(error);
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
  {
    bool known = false;
    for (const VyrError* held : errors)
      known = known || held == error;
    if (!known)
      errors.push_back(error);
  }
  return errors;
}

// The cells of `dimension` of the body (numbered from 1, in the order the STEP file gives them) that
// hold no element after the request, as the part's associativity reports them; empty when the mesh
// has no associativity to ask.
std::vector<int> UnmeshedCells(VyrIQelMeshPart* part, const VyrBody* body, int dimension)
{
  std::vector<int> faces;
  VyrIQelMeshManager* manager = part->GetMeshManager();
  VyrIQelAssociativity* associativity = manager ? manager->GetAssociativity() : nullptr;
  VyrQelPath* path = part->GetSupport(1);  // a reference of ours
  if (!associativity || !path)
  {
    if (path)
      path->Release();
    return faces;
  }
  for (int i = 1; i <= body->GetNumberOfCells(dimension); ++i)
  {
    VyrQelListOfFEEntities entities;
    bool meshed = false;
    if (associativity->GetAssociatedEntities(path, body->GetCell(dimension, i), entities) == S_OK)
      for (int k = 1; k <= entities.Size() && !meshed; ++k)
        meshed = entities[k] && entities[k]->GetType() == VyrQelFEEntityType::Elements &&
                 entities[k]->GetNumberOfEntities() > 0;
    if (!meshed)
      faces.push_back(i);
  }
  path->Release();
  return faces;
}

// The numbers of the given cells of a dimension among the body's, in increasing order; cells that are
// not the body's are left out.
std::vector<int> CellNumbers(const VyrBody* body, int dimension, const std::vector<const VyrCell*>& cells)
{
  std::vector<int> numbers;
  for (int i = 1; i <= body->GetNumberOfCells(dimension); ++i)
    if (std::find(cells.begin(), cells.end(), body->GetCell(dimension, i)) != cells.end())
      numbers.push_back(i);
  return numbers;
}

// "faces 3, 17 and 40" (or "volumes ..."), at most kNamed of them and then how many more.
std::string NameFaces(const std::vector<int>& faces, const char* kind = "face")
{
  constexpr std::size_t kNamed = 20;
  std::string text = std::string(kind) + (faces.size() == 1 ? " " : "s ");
  const std::size_t named = std::min(faces.size(), kNamed);
  for (std::size_t i = 0; i < named; ++i)
  {
    if (i > 0)
      text += (i + 1 == named && faces.size() <= kNamed) ? " and " : ", ";
    text += std::to_string(faces[i]);
  }
  if (faces.size() > kNamed)
    text += " and " + std::to_string(faces.size() - kNamed) + " more";
  return text;
}

// Refuses a face number that is not one of the body's faces.
bool FacesExist(const VyrBody* body, const VyrHostOptions& options, std::string& message)
{
  const int count = body->GetNumberOfCells(2);
  std::vector<std::pair<const char*, const std::vector<int>*>> lists = {{"--source", &options.SourceFaces},
                                                                         {"--target", &options.TargetFaces}};
  for (const VyrHostPly& ply : options.Plies)
    lists.emplace_back("--ply", &ply.Faces);
  for (const auto& [option, faces] : lists)
    for (const int face : *faces)
      if (face > count)
      {
        message = std::string(option) + " " + std::to_string(face) + ": " + options.Input + " has " +
                  std::to_string(count) + (count == 1 ? " face" : " faces");
        return false;
      }
  return true;
}

// The swept solid's mesh: the nodes of one layer, from the area of the source faces (the largest
// face when the library chooses them), times the number of node layers, from --layers or from the
// body's diagonal in layers of height S; (layers + 1) times the nodes is what the layer arrays hold.
// Without --layers the count is also bounded by the largest volume that the skin can enclose (a
// ball's), in cubes of side S.
double SweepElements(const VyrBody* body, const VyrHostOptions& options)
{
  double sourceArea = 0.0;
  for (const int face : options.SourceFaces)
    sourceArea += VyrQelWdnServices::GetWetArea(static_cast<const VyrFace*>(body->GetCell(2, face)), nullptr);
  if (options.SourceFaces.empty())
    for (int i = 1; i <= body->GetNumberOfCells(2); ++i)
      sourceArea = std::max(
          sourceArea, VyrQelWdnServices::GetWetArea(static_cast<const VyrFace*>(body->GetCell(2, i)), nullptr));
  const double nodes = VyrHostEstimateElements(VyrHostCommand::Surface, sourceArea, options.Size);
  if (options.Layers > 0)
    return (options.Layers + 1.0) * nodes;
  const double layers = std::ceil(VyrQelWdnServices::ComputeBoxSize(body) / options.Size);
  const double skin = Measure(body, VyrHostCommand::Surface);
  const double ball = std::pow(skin, 1.5) / (6.0 * std::sqrt(M_PI));
  return std::min((layers + 1.0) * nodes, ball / (options.Size * options.Size * options.Size));
}

// A partitioned solid's mesh: its volume in cubes of side S.
double HexElements(const VyrBody* body, double size)
{
  double volume = 0.0;
  for (int i = 1; i <= body->GetNumberOfCells(3); ++i)
    volume += VyrQelWdnServices::GetVolume(static_cast<const VyrVolume*>(body->GetCell(3, i)));
  return size > 0.0 ? volume / (size * size * size) : 0.0;
}

const char* Severity(int type)
{
  return type == 3 ? "warning" : type == 1 ? "note" : "error";
}

struct Counts
{
  int nodes = 0;
  int quadrangles = 0;
  int triangles = 0;
  int hexahedra = 0;
  int wedges = 0;
  int pyramids = 0;
  int tetrahedra = 0;
  int lines = 0;
  int others = 0;
  int good = 0;
  int poor = 0;
  int bad = 0;
  int Solids() const { return hexahedra + wedges + pyramids + tetrahedra; }
  int Elements() const { return quadrangles + triangles + Solids() + lines + others; }
};

Counts Count(VyrIQelMeshPart* part)
{
  Counts counts;
  counts.nodes = part->GetMesh() ? part->GetMesh()->GetNumberOfNodes() : 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
  {
    const VyrIQelConnectivity* connectivity = element->GetConnectivity();
    const int dimension = connectivity ? connectivity->GetDimension() : 0;
    const int corners = connectivity ? connectivity->GetNumberOfCornerNodes() : 0;
    if (dimension == 2 && corners == 4)
      ++counts.quadrangles;
    else if (dimension == 2 && corners == 3)
      ++counts.triangles;
    else if (dimension == 3 && corners == 8)
      ++counts.hexahedra;
    else if (dimension == 3 && corners == 6)
      ++counts.wedges;
    else if (dimension == 3 && corners == 5)
      ++counts.pyramids;
    else if (dimension == 3 && corners == 4)
      ++counts.tetrahedra;
    else if (dimension == 1)
      ++counts.lines;
    else
      ++counts.others;
    const int quality = element->GetQuality();
    (quality == 0 ? counts.good : quality == 1 ? counts.poor : counts.bad)++;
  }
  return counts;
}

// The nodes that the elements of `dimension` and above use, each once.
int CountNodes(VyrIQelMeshPart* part, int dimension)
{
  std::unordered_set<const VyrQelNode*> nodes;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    if (element->GetConnectivity() && element->GetConnectivity()->GetDimension() >= dimension)
      for (int i = 0; i < element->GetNumberOfNodes(); ++i)
        nodes.insert(element->GetNode(i));
  return static_cast<int>(nodes.size());
}
}  // namespace

HRESULT VyrHostGuarded(const std::function<HRESULT()>& request, std::string& fatal)
{
  try
  {
    return request();
  }
  catch (const VyrFatalError& error)
  {
    VyrLogFatalError(error);
    fatal = error.what();
    return E_FAIL;
  }
  catch (const std::bad_alloc&)
  {
    fatal = "the memory is exhausted";
    return E_OUTOFMEMORY;
  }
  catch (const std::exception& error)
  {
    fatal = error.what();
    return E_FAIL;
  }
}

HRESULT VyrHostLoadLibrary(std::string& message)
{
  // The program is linked with the library for its headers only; the module is loaded by name.
  static void* const module = dlopen("libVyrQelAlgorithmsServant.so", RTLD_NOW | RTLD_GLOBAL);
  if (module)
    return S_OK;
  const char* reason = dlerror();
  message = std::string("the meshing library cannot be loaded: ") + (reason ? reason : "unknown reason");
  return E_FAIL;
}

std::string VyrHostResultName(HRESULT hr)
{
  struct Named
  {
    HRESULT hr;
    const char* name;
  };
  static constexpr Named kNames[] = {
      {S_OK, "S_OK"},         {S_FALSE, "S_FALSE"},           {E_FAIL, "E_FAIL"},
      {E_NOTIMPL, "E_NOTIMPL"}, {E_ABORT, "E_ABORT"},         {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {E_INVALIDARG, "E_INVALIDARG"}, {E_UNEXPECTED, "E_UNEXPECTED"}, {E_NOINTERFACE, "E_NOINTERFACE"},
  };
  for (const Named& named : kNames)
    if (named.hr == hr)
      return named.name;
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

double VyrHostEstimateElements(VyrHostCommand command, double measure, double size, VyrHostShape shape)
{
  if (size <= 0.0)
    return 0.0;
  if (command == VyrHostCommand::Beam)
    return measure / size;
  const bool quadrangles = shape == VyrHostShape::QuadDominant || shape == VyrHostShape::Quadrangles;
  return measure / (size * size) / (quadrangles ? kQuadrangleArea : kTriangleArea);
}

namespace
{
// The memory that the system can give without swapping: the kernel's estimate, which counts the
// page cache it can drop; the pages that no one uses when the kernel gives no estimate.
double AvailableBytes()
{
  if (std::FILE* file = std::fopen("/proc/meminfo", "r"))
  {
    char line[256];
    double kilobytes = -1.0;
    while (kilobytes < 0.0 && std::fgets(line, sizeof line, file))
      if (std::sscanf(line, "MemAvailable: %lf kB", &kilobytes) != 1)
        kilobytes = -1.0;
    std::fclose(file);
    if (kilobytes > 0.0)
      return kilobytes * 1024.0;
  }
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? static_cast<double>(pages) * static_cast<double>(pageSize) : 0.0;
}
}  // namespace

bool VyrHostFitsInMemory(double elements, double& availableBytes)
{
  availableBytes = AvailableBytes();
  return availableBytes <= 0.0 || elements * kBytesPerElement <= availableBytes;
}

int VyrHostRun(const VyrHostOptions& requested, std::ostream& out, std::ostream& err)
{
  if (requested.Command == VyrHostCommand::Check)
    return VyrHostCheck(requested, out, err);
  if (requested.Command == VyrHostCommand::CheckGeometry)
    return VyrHostCheckGeometry(requested, out, err);
  // An inflation and a layered solid mesh the faces as `surface` does, then build on their mesh.
  const bool inflate = requested.Command == VyrHostCommand::Inflate;
  const bool layered = requested.Command == VyrHostCommand::Layers;
  const bool fromShell = inflate || layered;
  const int stacked = inflate ? requested.Layers : layered ? VyrHostLayerCount(requested) : 1;
  VyrHostOptions options = requested;
  if (fromShell)
    options.Command = VyrHostCommand::Surface;
  const auto start = std::chrono::steady_clock::now();
  auto refuse = [&err](const std::string& line) {
    err << "vyrqel: " << line << "\n";
    return kExitRefused;
  };

  VyrHostOutput output;
  std::string message;
  if (FAILED(output.Open(options.Output, message)))
    return refuse(message);

  VyrBody_var body;
  std::vector<std::string> warnings;
  if (FAILED(VyrStepReader::Read(options.Input.c_str(), body, &message, &warnings)) || !body)
    return refuse(options.Input + ": " + message);
  for (const std::string& warning : warnings)
    err << "vyrqel: warning: " << options.Input << ": " << warning << "\n";
  if (!HasDimension(body.Get(), options.Command, message))
    return refuse(options.Input + ": " + message);
  if ((options.Command == VyrHostCommand::Sweep || layered) && !FacesExist(body.Get(), options, message))
    return refuse(message);

  const bool sweep = options.Command == VyrHostCommand::Sweep;
  const bool hex = options.Command == VyrHostCommand::Hex;
  const double bytes = sweep || hex ? kBytesPerSolidElement
                       : fromShell     ? kBytesPerElement + stacked * kBytesPerInflatedElement
                                       : kBytesPerElement;
  double available = 0.0;
  // The faces' exact area is integrated only when the quick over-estimate leaves little room.
  const bool roomy =
      options.Command == VyrHostCommand::Surface &&
      VyrHostFitsInMemory(kQuickAreaMargin *
                              VyrHostEstimateElements(options.Command, QuickSurfaceMeasure(body.Get()),
                                                      options.Size, options.Shape) *
                              bytes / kBytesPerElement,
                          available);
  const double elements = roomy  ? 0.0
                          : sweep ? SweepElements(body.Get(), options)
                          : hex   ? HexElements(body.Get(), options.Size)
                                  : VyrHostEstimateElements(options.Command, Measure(body.Get(), options.Command),
                                                            options.Size, options.Shape);
  if (!roomy && !VyrHostFitsInMemory(elements * bytes / kBytesPerElement, available))
  {
    char line[320];
    const bool byLayers = (sweep && options.Layers > 0) || (fromShell && stacked > 1);
    const std::string cause = !byLayers                                 ? "--size " + Number(options.Size)
                              : layered && !options.Plies.empty() ? std::to_string(stacked) + " --ply"
                                                                       : "--layers " + std::to_string(options.Layers);
    std::snprintf(line, sizeof line, "%s is too %s for %s: about %.3g elements would need %.3g GB, %.3g GB are free",
                  cause.c_str(), byLayers ? "many" : "small", options.Input.c_str(),
                  fromShell ? elements * stacked : elements,
                  elements * bytes / 1e9, available / 1e9);
    return refuse(line);
  }

  VyrQelRulesSet_var rules;
  if (FAILED(VyrHostRules::Build(options, rules, message)))
    return refuse(message);
  VyrUnicodeString rulesText;
  if (FAILED(VyrQelRulesSetServicesPrivate::WriteToBuffer(rules.Get(), rulesText)))
    return refuse("the rules cannot be written for the mesh part");

  if (options.Verbose)
  {
    VyrQelTraceServices::_Print->SetActive(true);
    VyrDevLog::OpenFile("/dev/stderr");
  }

  // The host's objects: the analysis model's mesh manager, the mesher feature, the mesh part on the
  // body, with the rules as the part's text.
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  // The analysis object that owns the mesh manager: the mesh's associativity is written under it.
  auto* analysis = new VyrObject("VyrHostAnalysis");
  manager->SetFeature(analysis);
  // Every mesher feature of the host is a topology mesher held in memory: it keeps its local
  // specifications as a mesher object does.
  VyrMetaClass::LateType("VyrQelTopologyMesher", "VyrQelMesher_Memory");
  if (options.Command == VyrHostCommand::Beam)
    VyrHostBeamMesher::DeclareLateTypes();
  else if (options.Command == VyrHostCommand::Sweep)
    VyrHostSweepMesher::DeclareLateTypes();
  else if (hex)
    VyrHostPartitionHexMesher::DeclareLateTypes();
  else
    VyrHostRules::DeclareSurfaceLateTypes(options.Mesher);
  auto* feature = new VyrObject(VyrHostRules::MesherLateType(options.Command, options.Mesher));
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart(FileName(options.Input), VyrHostRules::PartKind(options.Command), feature, part);
  auto* support = new VyrQelPath();
  support->SetBody(body.Get());
  part->SetSupport(support);
  support->Release();
  part->SetParameter("Mesh", VyrHostRules::RulesParameter(options.Command, options.Mesher), rulesText);
  // The partition hex mesher reads the shape the user asked for from the part, beside the rule's
  // "ElementShape": both follow --shape.
  if (hex)
  {
    part->SetParameter("Mesh", "HexShape",
                       options.Shape == VyrHostShape::Hexahedra ? VyrHostPartitionHexMesher::kHexOnlyShape
                                                                : VyrHostPartitionHexMesher::kHexDominantShape);
    // So is the kind of the tetrahedra: the rule's value, which --order sets and --set may change.
    int nonHex = 0;
    if (VyrIQelRule* rule = rules->LocateParameter("NonHexShapeAndOrder"))
      rule->GetParameter("NonHexShapeAndOrder", 1, &nonHex);
    part->SetParameter("Mesh", "NonHexShapeAndOrder", nonHex);
  }
  if (sweep)
  {
    VyrHostSweepMesher::SetFaces(part, "Source", options.SourceFaces);
    VyrHostSweepMesher::SetFaces(part, "Target", options.TargetFaces);
  }

  VyrIQelMeshPart* shellPart = nullptr;  // an inflation's shell, once its solid is the part
  VyrIQelMeshPart* coating = nullptr;    // the bars or skins on the finished mesh
  HRESULT coated = S_OK;
  VyrObject* solidFeature = nullptr;
  std::vector<VyrHostCellArray> cellArrays;
  VyrIQelMesher* mesher = nullptr;
  HRESULT hr = feature->QueryInterface(IID_VyrIQelMesher, reinterpret_cast<void**>(&mesher));
  std::string fatal;
  if (FAILED(hr) || !mesher)
  {
    fatal = std::string("the library offers no mesher for the late type ") +
            VyrHostRules::MesherLateType(options.Command, options.Mesher);
    hr = FAILED(hr) ? hr : E_NOINTERFACE;
  }
  else
  {
    gInterruptions = 0;
    VyrQelProgressManager::ResetInterruption();
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous);
    {
      ProgressBar bar(isatty(STDERR_FILENO) && !options.Verbose);
      (void)VyrHostPartitionHexMesher::TakeUnmeshedFaces();  // what an earlier request left
      (void)VyrHostPartitionHexMesher::TakeCrossingFaces();
      hr = VyrHostGuarded([&] { return mesher->Mesh(part); }, fatal);
    }
    mesher->Release();
    if (fromShell && SUCCEEDED(hr) && gInterruptions == 0)
    {
      // The solid is what is reported and written; the shell's errors are reported with it.
      shellPart = part;
      ProgressBar bar(isatty(STDERR_FILENO) && !options.Verbose);
      hr = inflate ? VyrHostInflate(options, manager, shellPart, solidFeature, part, cellArrays, fatal)
                   : VyrHostLayers(options, manager, shellPart, solidFeature, part, cellArrays, fatal);
    }
    if (VyrHostWantsCoating(options) && SUCCEEDED(hr) && gInterruptions == 0)
      coated = VyrHostCoat(options, manager, part, coating, cellArrays);
    sigaction(SIGINT, &previous, nullptr);
  }

  int code = kExitMeshed;
  if (hr == E_ABORT || gInterruptions > 0)
  {
    output.Discard();
    err << "vyrqel: interrupted; nothing was written\n";
    code = kExitInterrupted;
  }
  else
  {
    // Each element rated good, poor or bad by the criteria set of the rules.
    VyrQelEQCManager quality(part, rules->GetCriteriaSet(VyrHostRules::QualityCriteriaSet()));
    quality.Compute(true);

    bool failed = FAILED(hr);
    std::vector<VyrError*> errors = shellPart ? CollectErrors(shellPart) : std::vector<VyrError*>{};
    for (VyrError* error : CollectErrors(part))
      if (std::find(errors.begin(), errors.end(), error) == errors.end())
        errors.push_back(error);
    for (VyrError* error : errors)
    {
      err << "vyrqel: " << Severity(error->GetInformationOnErrorType()) << ": " << error->GetNLSMessage().Str()
          << " [" << error->GetKey() << "]\n";
      failed = failed || error->GetInformationOnErrorType() == 2;
    }
    if (options.Command == VyrHostCommand::Surface && !shellPart && (failed || FAILED(hr)))
      if (const std::vector<int> faces = UnmeshedCells(part, body.Get(), 2); !faces.empty())
        err << "vyrqel: " << NameFaces(faces) << " of " << options.Input << (faces.size() == 1 ? " is" : " are")
            << " not meshed\n";
    // A volume whose faces are not all meshed cannot be filled: the faces are named, as the surface
    // command names those it leaves.
    if (hex)
      if (const std::vector<int> faces = CellNumbers(body.Get(), 2, VyrHostPartitionHexMesher::TakeUnmeshedFaces());
          !faces.empty())
      {
        err << "vyrqel: " << NameFaces(faces) << " of " << options.Input << (faces.size() == 1 ? " is" : " are")
            << " not meshed, so the volume " << (faces.size() == 1 ? "it bounds" : "they bound")
            << " cannot be filled\n";
        failed = true;
      }
    // A volume whose faces cross one another cannot be filled either: the faces are named.
    if (hex)
      if (const std::vector<int> faces = CellNumbers(body.Get(), 2, VyrHostPartitionHexMesher::TakeCrossingFaces());
          !faces.empty())
      {
        const bool one = faces.size() == 1;
        err << "vyrqel: the mesh" << (one ? " of " : "es of ") << NameFaces(faces) << " of " << options.Input
            << (one ? " crosses itself, so the volume it bounds" : " cross one another, so the volume they bound")
            << " cannot be filled\n";
        failed = true;
      }
    // Every volume of a partitioned solid must hold elements.
    if (hex)
      if (const std::vector<int> volumes = UnmeshedCells(part, body.Get(), 3); !volumes.empty())
      {
        err << "vyrqel: " << NameFaces(volumes, "volume") << " of " << options.Input
            << (volumes.size() == 1 ? " is" : " are") << " not meshed\n";
        failed = true;
      }
    if (FAILED(coated))
    {
      err << "vyrqel: the coating failed: " << VyrHostResultName(coated) << "\n";
      failed = true;
    }
    if (FAILED(hr))
      err << "vyrqel: meshing failed: " << (fatal.empty() ? "the library answered" : fatal + ";") << " "
          << VyrHostResultName(hr)
          << (hr == E_NOTIMPL ? " (a capability of the library is not built yet)" : "")
          << (options.Verbose ? "" : "; --verbose shows the library's traces") << "\n";

    // A grid without cells is no mesh: an existing output is then left as it is.
    Counts counts = Count(part);
    // A swept solid is written as its cells alone: the summary counts their nodes.
    const int writtenDimension = counts.Solids() > 0 ? 3 : 0;
    if (writtenDimension > 0)
      counts.nodes = CountNodes(part, writtenDimension);
    bool committed = false;
    if (counts.Elements() == 0)
    {
      output.Discard();
      err << "vyrqel: nothing was meshed; " << options.Output << " is not written\n";
      failed = true;
    }
    // A swept solid is written as its cells; the faces it was swept from only when it has none.
    else if (!(committed = SUCCEEDED(output.Commit(part, message, writtenDimension, cellArrays, coating))))
    {
      err << "vyrqel: " << message << "\n";
      failed = true;
    }

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char line[256];
    std::snprintf(line, sizeof line, "%-16s %d\n", "nodes", counts.nodes);
    out << line;
    if (options.Command == VyrHostCommand::Sweep || shellPart)
    {
      std::snprintf(line, sizeof line, "%-16s %d\n%-16s %d\n", "hexahedra", counts.hexahedra, "wedges",
                    counts.wedges);
      out << line;
      // Without the volume (VyrQelSkip3DMesh) the source faces' mesh is what was written.
      if (counts.hexahedra + counts.wedges == 0 && counts.quadrangles + counts.triangles > 0)
      {
        std::snprintf(line, sizeof line, "%-16s %d\n%-16s %d\n", "quadrangles", counts.quadrangles, "triangles",
                      counts.triangles);
        out << line;
      }
    }
    else if (hex)
    {
      std::snprintf(line, sizeof line, "%-16s %d\n%-16s %d\n%-16s %d\n%-16s %d\n", "hexahedra", counts.hexahedra,
                    "wedges", counts.wedges, "pyramids", counts.pyramids, "tetrahedra", counts.tetrahedra);
      out << line;
      // What the mesher reports on the part: ties across interfaces whose meshes differ, and edges
      // whose balanced element counts could not be kept.
      int ties = 0;
      int violations = 0;
      part->GetParameter("Mesh", "NbTies", ties);
      part->GetParameter("Mesh", "NbSeedViolations", violations);
      std::snprintf(line, sizeof line, "%-16s %d\n%-16s %d\n", "ties", ties, "seed violations", violations);
      out << line;
    }
    else if (options.Command == VyrHostCommand::Surface)
    {
      std::snprintf(line, sizeof line, "%-16s %d\n%-16s %d\n", "quadrangles", counts.quadrangles, "triangles",
                    counts.triangles);
      out << line;
    }
    else
    {
      std::snprintf(line, sizeof line, "%-16s %d\n", "beams", counts.lines);
      out << line;
    }
    if (coating)
    {
      int coats = 0;
      for (VyrQelElement* element : VyrQelMeshPartElementIter(coating))
        coats += element ? 1 : 0;
      std::snprintf(line, sizeof line, "%-16s %d\n", options.Skin ? "skins" : "bars", coats);
      out << line;
    }
    const int total = counts.Elements();
    std::snprintf(line, sizeof line, "%-16s %.1f %% (poor %d, bad %d)\n", "within criteria",
                  total ? 100.0 * counts.good / total : 0.0, counts.poor, counts.bad);
    out << line;
    std::snprintf(line, sizeof line, "%-16s %.2f s\n", "time", seconds);
    out << line;
    if (committed)
      out << "written          " << options.Output << "\n";
    if (failed)
      code = kExitMeshFailed;
  }

  VyrQelErrorServices::ClearReportedErrors();
  if (coating)
    coating->Release();
  part->Release();
  if (shellPart)
  {
    shellPart->RemoveComponent(VyrIQelRepManagerServices::RepManagerComponent);
    shellPart->Release();
  }
  if (solidFeature)
    solidFeature->Release();
  manager->SetFeature(nullptr);
  manager->Release();
  analysis->Release();
  feature->Release();
  return code;
}
