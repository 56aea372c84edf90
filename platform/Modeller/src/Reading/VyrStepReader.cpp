#include "VyrStepReader.h"

#include "VyrCellShape.h"
#include "VyrSilenceKernel.h"
#include "VyrStepReferences.h"

#include <BRepBndLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Check.hxx>
#include <Interface_CheckIterator.hxx>
#include <Interface_EntityIterator.hxx>
#include <Interface_Graph.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Interface_Static.hxx>
#include <TCollection_HAsciiString.hxx>
#include <XSControl_WorkSession.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <StepBasic_ApplicationContext.hxx>
#include <StepBasic_ApplicationContextElement.hxx>
#include <StepBasic_ApplicationProtocolDefinition.hxx>
#include <StepBasic_ConversionBasedUnit.hxx>
#include <StepBasic_DimensionalExponents.hxx>
#include <StepBasic_MeasureWithUnit.hxx>
#include <StepBasic_NamedUnit.hxx>
#include <StepBasic_Product.hxx>
#include <StepBasic_ProductCategory.hxx>
#include <StepBasic_ProductDefinitionFormation.hxx>
#include <StepBasic_ProductDefinitionRelationship.hxx>
#include <StepRepr_PropertyDefinition.hxx>
#include <StepRepr_PropertyDefinitionRepresentation.hxx>
#include <StepRepr_RepresentationContext.hxx>
#include <StepRepr_RepresentationRelationship.hxx>
#include <StepShape_ContextDependentShapeRepresentation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shape.hxx>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace
{
constexpr std::string_view kStepStart = "ISO-10303-21;";
constexpr std::string_view kStepEnd = "END-ISO-10303-21;";
constexpr std::size_t kTailBytes = 4096;  // the end marker is looked for in the file's last bytes

HRESULT Fail(std::string* message, std::string text)
{
  if (message)
    *message = std::move(text);
  return E_FAIL;
}

// Checks what the kernel would read badly or not at all: existence, emptiness, the STEP header, the
// end marker, and references that come back to where they started, on which the kernel would recurse
// without end.
HRESULT CheckFile(const std::string& path, std::string* message)
{
  std::error_code error;
  if (!std::filesystem::exists(path, error))
    return Fail(message, "The STEP file \"" + path + "\" does not exist.");
  if (std::filesystem::is_directory(path, error))
    return Fail(message, "\"" + path + "\" is a folder, not a STEP file.");
  const auto size = std::filesystem::file_size(path, error);
  if (error)
    return Fail(message, "The STEP file \"" + path + "\" cannot be read: " + error.message() + ".");
  if (size == 0)
    return Fail(message, "The STEP file \"" + path + "\" is empty.");
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return Fail(message, "The STEP file \"" + path + "\" cannot be opened.");
  std::string start(64, '\0');
  file.read(start.data(), static_cast<std::streamsize>(start.size()));
  start.resize(static_cast<std::size_t>(file.gcount()));
  const std::size_t first = start.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || start.compare(first, kStepStart.size(), kStepStart) != 0)
    return Fail(message, "\"" + path + "\" is not a STEP file: it does not start with \"ISO-10303-21;\".");
  const std::size_t tail = static_cast<std::size_t>(std::min<std::uintmax_t>(size, kTailBytes));
  file.clear();
  file.seekg(-static_cast<std::streamoff>(tail), std::ios::end);
  std::string end(tail, '\0');
  file.read(end.data(), static_cast<std::streamsize>(tail));
  if (end.find(kStepEnd) == std::string::npos)
    return Fail(message,
                "The STEP file \"" + path + "\" is truncated: it does not end with \"END-ISO-10303-21;\".");
  file.clear();
  file.seekg(0);
  if (const std::optional<VyrStepCycle> cycle = VyrFindStepCycle(file))
    return Fail(message, "The STEP file \"" + path + "\" is garbled: entity #" + std::to_string(cycle->entity) +
                             " refers back to itself" +
                             (cycle->through == cycle->entity ? "" : " through entity #" + std::to_string(cycle->through)) +
                             ".");
  return S_OK;
}

// An entity that the kernel failed to read as its type asks (a missing or mistyped parameter, a
// reference to an entity of another type or to none): the kernel leaves such a field empty.
struct FailedEntity
{
  int number = 0;
  std::string label;   // "#17"
  std::string reason;  // the kernel's text
  bool needed = false;  // by the shape of a root that was translated
};

std::string Describe(const FailedEntity& entity)
{
  return "entity " + (entity.label.empty() ? "#" + std::to_string(entity.number) : entity.label) +
         " cannot be read" + (entity.reason.empty() ? "" : " (" + entity.reason + ")");
}

std::string Label(const Handle(Interface_InterfaceModel)& model, int number)
{
  const Handle(TCollection_HAsciiString) name = model->StringLabel(model->Value(number));
  return name.IsNull() ? "#" + std::to_string(number) : std::string(name->ToCString());
}

std::vector<FailedEntity> FailedEntities(STEPControl_Reader& reader)
{
  std::vector<FailedEntity> failed;
  const Handle(Interface_InterfaceModel) model = reader.Model();
  const Interface_CheckIterator checks = reader.WS()->ModelCheckList(Standard_False);
  if (model.IsNull() || checks.IsEmpty(Standard_True))
    return failed;
  for (checks.Start(); checks.More(); checks.Next())
  {
    // The model's own check (number 0) speaks of the file as a whole, such as a model without data.
    const Handle(Interface_Check)& check = checks.Value();
    const int number = checks.Number();
    if (check.IsNull() || !check->HasFailed() || number <= 0 || number > model->NbEntities())
      continue;
    const char* reason = check->CFail(1);
    failed.push_back({number, Label(model, number), reason ? reason : "", false});
  }
  return failed;
}

// Whether the translation of shapes copes with an entity of this kind left incomplete: units,
// measures and contexts (a unit written in a form the kernel does not know leaves the lengths in
// millimetres and the accuracy at its default), the product's names and categories, presentation.
// Geometry, topology, representations and the product structure are followed field by field, and
// an empty field there is not survived.
bool TranslationCopesWith(const Handle(Standard_Transient)& entity)
{
  if (entity.IsNull())
    return true;
  static const Handle(Standard_Type) kinds[] = {
      STANDARD_TYPE(StepBasic_NamedUnit),         STANDARD_TYPE(StepBasic_MeasureWithUnit),
      STANDARD_TYPE(StepBasic_DimensionalExponents), STANDARD_TYPE(StepRepr_RepresentationContext),
      STANDARD_TYPE(StepBasic_ApplicationContext), STANDARD_TYPE(StepBasic_ApplicationContextElement),
      STANDARD_TYPE(StepBasic_ApplicationProtocolDefinition), STANDARD_TYPE(StepBasic_Product),
      STANDARD_TYPE(StepBasic_ProductDefinitionFormation), STANDARD_TYPE(StepBasic_ProductCategory),
  };
  for (const Handle(Standard_Type)& kind : kinds)
    if (entity->IsKind(kind))
      return true;
  return std::string_view(entity->DynamicType()->Name()).starts_with("StepVisual_");
}

// Whether an entity that refers to one reached joins it to more of the same product's shape: its
// shape, the representations of that shape, the relations between representations and the
// assembly's links.
bool JoinsShapes(const Handle(Standard_Transient)& entity)
{
  return entity->IsKind(STANDARD_TYPE(StepRepr_PropertyDefinition)) ||
         entity->IsKind(STANDARD_TYPE(StepRepr_PropertyDefinitionRepresentation)) ||
         entity->IsKind(STANDARD_TYPE(StepRepr_RepresentationRelationship)) ||
         entity->IsKind(STANDARD_TYPE(StepBasic_ProductDefinitionRelationship)) ||
         entity->IsKind(STANDARD_TYPE(StepShape_ContextDependentShapeRepresentation));
}

// The first failed entity that the translation of a root's shape would follow and not cope with,
// or null. What it follows is taken widely: all that the root refers to, the shapes and
// representations joined to it, and all that these refer to in turn.
FailedEntity* FirstNeededFailure(STEPControl_Reader& reader, const Handle(Standard_Transient)& root,
                                 std::vector<FailedEntity>& failed)
{
  const Handle(Interface_InterfaceModel) model = reader.Model();
  const Interface_Graph& graph = reader.WS()->Graph();
  std::vector<int> failure(static_cast<std::size_t>(model->NbEntities()) + 1, -1);
  for (std::size_t i = 0; i < failed.size(); ++i)
    failure[static_cast<std::size_t>(failed[i].number)] = static_cast<int>(i);

  std::vector<bool> reached(failure.size(), false);
  std::vector<int> pending;
  FailedEntity* first = nullptr;
  auto reach = [&](const Handle(Standard_Transient)& entity) {
    const int number = model->Number(entity);
    if (number <= 0 || reached[static_cast<std::size_t>(number)])
      return;
    reached[static_cast<std::size_t>(number)] = true;
    pending.push_back(number);
    const int index = failure[static_cast<std::size_t>(number)];
    if (index >= 0 && !TranslationCopesWith(entity) && (!first || failed[index].number < first->number))
      first = &failed[static_cast<std::size_t>(index)];
  };
  reach(root);
  while (!pending.empty())
  {
    const Handle(Standard_Transient) entity = model->Value(pending.back());
    pending.pop_back();
    for (Interface_EntityIterator shared = graph.Shareds(entity); shared.More(); shared.Next())
      reach(shared.Value());
    for (Interface_EntityIterator sharing = graph.Sharings(entity); sharing.More(); sharing.Next())
      if (JoinsShapes(sharing.Value()))
        reach(sharing.Value());
  }
  return first;
}

// When the shape has faces, the curves and points outside them are what a sketch or a construction
// left beside the part: only the faces, and the solids they bound, are kept. A shape without them is
// kept whole, as the wires of a frame are the part.
TopoDS_Shape WithoutLooseWires(const TopoDS_Shape& shape)
{
  if (!TopExp_Explorer(shape, TopAbs_FACE).More())
    return shape;
  if (!TopExp_Explorer(shape, TopAbs_EDGE, TopAbs_FACE).More() &&
      !TopExp_Explorer(shape, TopAbs_VERTEX, TopAbs_EDGE).More())
    return shape;
  TopoDS_Compound kept;
  BRep_Builder builder;
  builder.MakeCompound(kept);
  for (TopExp_Explorer solid(shape, TopAbs_SOLID); solid.More(); solid.Next())
    builder.Add(kept, solid.Current());
  for (TopExp_Explorer shell(shape, TopAbs_SHELL, TopAbs_SOLID); shell.More(); shell.Next())
    builder.Add(kept, shell.Current());
  for (TopExp_Explorer face(shape, TopAbs_FACE, TopAbs_SHELL); face.More(); face.Next())
    builder.Add(kept, face.Current());
  return kept;
}

constexpr double kSmallestNormalPart = 10.0;  // mm: the box diagonal of the smallest part at the normal scale

double Diagonal(const TopoDS_Shape& shape)
{
  Bnd_Box box;
  BRepBndLib::Add(shape, box, /*useTriangulation=*/false);
  return box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent());
}

// The scale category of a part from its size: the normal scale down to parts of 10 mm across, then
// one category smaller for each factor 10, so that the body's resolution (the coincidence of its
// tidying too) and every tolerance that scales with the category keep their ratio to the part.
VyrWdnScaleCategory ScaleCategoryOf(const TopoDS_Shape& shape)
{
  const double diagonal = Diagonal(shape);
  if (diagonal == 0.0 || diagonal >= kSmallestNormalPart)
    return VyrWdnNormalScale;
  return diagonal >= 0.1 * kSmallestNormalPart ? VyrWdnSmallScale : VyrWdnExtraSmallScale;
}

// The kernel heals what a file leaves open up to a largest tolerance that is a length of its own
// (1 mm), whatever the part's size: gaps that a part keeps open, the same part drawn eight times
// smaller has closed with vertex tolerances of a twentieth of its size, which the tessellation then
// follows into hundreds of thousands of triangles. A tolerance past this share of the part's box
// diagonal has the file transferred again with the healing held to it; read parts stay far below
// (4e-5 of the diagonal at most in the corpus).
constexpr double kWidestTolerance = 1e-3;

double WidestTolerance(const TopoDS_Shape& shape)
{
  double widest = 0.0;
  for (TopExp_Explorer vertex(shape, TopAbs_VERTEX); vertex.More(); vertex.Next())
    widest = std::max(widest, BRep_Tool::Tolerance(TopoDS::Vertex(vertex.Current())));
  for (TopExp_Explorer edge(shape, TopAbs_EDGE); edge.More(); edge.Next())
    widest = std::max(widest, BRep_Tool::Tolerance(TopoDS::Edge(edge.Current())));
  return widest;
}

// The first unit of the file that converts by a factor of 0, or an empty text: the kernel reads a
// conversion factor written as an integer (LENGTH_MEASURE(25) for LENGTH_MEASURE(25.)) as 0, and
// every length in that unit comes out as 0.
std::string ZeroFactorUnit(const Handle(Interface_InterfaceModel)& model)
{
  if (model.IsNull())
    return {};
  for (int number = 1; number <= model->NbEntities(); ++number)
  {
    const Handle(StepBasic_ConversionBasedUnit) unit = Handle(StepBasic_ConversionBasedUnit)::DownCast(model->Value(number));
    if (unit.IsNull() || unit->ConversionFactor().IsNull())
      continue;
    if (unit->ConversionFactor()->ValueComponent() == 0.0)
      return "entity " + Label(model, number) + " gives its unit a conversion factor of 0";
  }
  return {};
}

// Holds the kernel's healing to tolerances of at most `widest` for the life of the guard, when
// `widest` is positive; the kernel's own setting comes back afterwards.
class HeldHealing
{
public:
  explicit HeldHealing(double widest)
      : _mode(Interface_Static::IVal("read.maxprecision.mode")),
        _value(Interface_Static::RVal("read.maxprecision.val")),
        _held(widest > 0.0)
  {
    if (!_held)
      return;
    Interface_Static::SetIVal("read.maxprecision.mode", 1);  // forced: never past the value
    Interface_Static::SetRVal("read.maxprecision.val", widest);
  }
  ~HeldHealing()
  {
    if (!_held)
      return;
    Interface_Static::SetIVal("read.maxprecision.mode", _mode);
    Interface_Static::SetRVal("read.maxprecision.val", _value);
  }
  HeldHealing(const HeldHealing&) = delete;
  HeldHealing& operator=(const HeldHealing&) = delete;

private:
  int _mode;
  double _value;
  bool _held;
};

constexpr std::size_t kWarningsShown = 20;  // a damaged file may fail in thousands of entities

void Warn(std::vector<std::string>* warnings, std::size_t& count, std::string text)
{
  ++count;
  if (warnings && count <= kWarningsShown)
    warnings->push_back(std::move(text));
}

// Reads the file and transfers its roots into `shape`, with the kernel's healing held to `widest`
// when it is positive. Each root is transferred unless its shape needs an entity that could not be
// read; what is left out is a warning. Fails with the message when no shape is left. `zeroUnit`
// names a unit that converts by 0, if any.
HRESULT Transfer(const std::string& file, double widest, TopoDS_Shape& shape, std::string& zeroUnit,
                 std::string* message, std::vector<std::string>* warnings)
{
  if (warnings)
    warnings->clear();
  const HeldHealing healing(widest);
  STEPControl_Reader reader;
  Interface_Static::SetCVal("xstep.cascade.unit", "MM");
  const IFSelect_ReturnStatus status = reader.ReadFile(file.c_str());
  if (status == IFSelect_RetVoid)
    return Fail(message, "The STEP file \"" + file + "\" holds no entity.");
  if (status != IFSelect_RetDone)
    return Fail(message, "The STEP file \"" + file + "\" is garbled: its entities cannot be read.");
  zeroUnit = ZeroFactorUnit(reader.Model());

  std::vector<FailedEntity> failed = FailedEntities(reader);
  const int roots = reader.NbRootsForTransfer();
  std::vector<FailedEntity*> blocking(static_cast<std::size_t>(std::max(roots, 0)) + 1, nullptr);
  bool anyBlocked = false;
  if (!failed.empty())
    for (int root = 1; root <= roots; ++root)
    {
      blocking[static_cast<std::size_t>(root)] = FirstNeededFailure(reader, reader.RootForTransfer(root), failed);
      anyBlocked = anyBlocked || blocking[static_cast<std::size_t>(root)];
    }
  std::size_t warned = 0;
  const FailedEntity* firstBlocking = nullptr;
  if (!anyBlocked)
    reader.TransferRoots();
  else
    for (int root = 1; root <= roots; ++root)
    {
      const FailedEntity* needed = blocking[static_cast<std::size_t>(root)];
      if (!needed)
      {
        reader.TransferRoot(root);
        continue;
      }
      firstBlocking = firstBlocking ? firstBlocking : needed;
      Warn(warnings, warned,
           "the shape of entity " + Label(reader.Model(), reader.Model()->Number(reader.RootForTransfer(root))) +
               " is left out: " + Describe(*needed) + " and the shape needs it");
    }
  for (int root = 1; root <= roots; ++root)
    if (FailedEntity* needed = blocking[static_cast<std::size_t>(root)])
      needed->needed = true;
  for (const FailedEntity& entity : failed)
    if (!entity.needed)
      Warn(warnings, warned, Describe(entity) + "; it is left out");
  if (warnings && warned > kWarningsShown)
    warnings->push_back("and " + std::to_string(warned - kWarningsShown) + " more entities left out");

  shape.Nullify();
  if (reader.NbShapes() > 0)
    shape = reader.OneShape();
  if (!shape.IsNull())
    return S_OK;
  if (warnings)
    warnings->clear();
  if (firstBlocking)
    return Fail(message, "The STEP file \"" + file + "\" is garbled: " + Describe(*firstBlocking) +
                             " and its shape needs it.");
  return Fail(message, "The STEP file \"" + file + "\" holds no shape.");
}
}  // namespace

HRESULT VyrStepReader::Read(const char* path, VyrBody_var& body, std::string* message)
{
  return Read(path, body, message, nullptr);
}

HRESULT VyrStepReader::Read(const char* path, VyrBody_var& body, std::string* message,
                            std::vector<std::string>* warnings)
{
  body = nullptr;
  if (warnings)
    warnings->clear();
  if (!path)
    return E_INVALIDARG;
  const std::string file(path);
  VYR_TRY(CheckFile(file, message));
  VyrSilenceKernel();
  try
  {
    VyrCellShape shape;
    std::string zeroUnit;
    VYR_TRY(Transfer(file, /*widest=*/0.0, shape.shape, zeroUnit, message, warnings));
    const double widest = kWidestTolerance * Diagonal(shape.shape);
    if (widest > 0.0 && WidestTolerance(shape.shape) > widest)
      VYR_TRY(Transfer(file, widest, shape.shape, zeroUnit, message, warnings));
    shape.shape = WithoutLooseWires(shape.shape);
    body = VyrBody::Create(shape, ScaleCategoryOf(shape.shape));
    if (!body || (body->GetNumberOfCells(1) == 0 && body->GetNumberOfCells(0) == 0))
    {
      body = nullptr;
      if (warnings)
        warnings->clear();
      return Fail(message, "The STEP file \"" + file + "\" holds no geometry" +
                               (zeroUnit.empty() ? "" : ": " + zeroUnit) + ".");
    }
  }
  catch (const Standard_Failure& failure)
  {
    body = nullptr;
    if (warnings)
      warnings->clear();
    return Fail(
        message,
        "The STEP file \"" + file + "\" cannot be read: " +
            std::string(failure.GetMessageString() ? failure.GetMessageString() : "a kernel failure") + ".");
  }
  if (message)
    message->clear();
  return S_OK;
}
