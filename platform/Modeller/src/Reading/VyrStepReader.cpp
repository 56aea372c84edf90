#include "VyrStepReader.h"

#include "VyrCellShape.h"
#include "VyrSilenceKernel.h"

#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Check.hxx>
#include <Interface_CheckIterator.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Interface_Static.hxx>
#include <TCollection_HAsciiString.hxx>
#include <XSControl_WorkSession.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Shape.hxx>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>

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

// Checks what the kernel would read badly or not at all: existence, emptiness, the STEP header and
// the end marker.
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
  return S_OK;
}

// The first entity that the kernel failed to read as its type asks (a missing or mistyped
// parameter, a reference to an entity of another type): the kernel leaves such a field empty and
// its translation of the shapes then follows the empty reference, so the file is refused before.
// Returns the entity's label and the kernel's text, or false when every entity was read.
bool FirstFailedEntity(STEPControl_Reader& reader, std::string& label, std::string& text)
{
  const Handle(Interface_InterfaceModel) model = reader.Model();
  const Interface_CheckIterator checks = reader.WS()->ModelCheckList(Standard_False);
  if (model.IsNull() || checks.IsEmpty(Standard_True))
    return false;
  for (checks.Start(); checks.More(); checks.Next())
  {
    // The model's own check (number 0) speaks of the file as a whole, such as a model without data.
    const Handle(Interface_Check)& check = checks.Value();
    const int number = checks.Number();
    if (check.IsNull() || !check->HasFailed() || number <= 0 || number > model->NbEntities())
      continue;
    label.clear();
    if (const Handle(TCollection_HAsciiString) name = model->StringLabel(model->Value(number)); !name.IsNull())
      label = name->ToCString();
    const char* reason = check->CFail(1);
    text = reason ? reason : "";
    return true;
  }
  return false;
}
}  // namespace

HRESULT VyrStepReader::Read(const char* path, VyrBody_var& body, std::string* message)
{
  body = nullptr;
  if (!path)
    return E_INVALIDARG;
  const std::string file(path);
  VYR_TRY(CheckFile(file, message));
  VyrSilenceKernel();
  try
  {
    STEPControl_Reader reader;
    Interface_Static::SetCVal("xstep.cascade.unit", "MM");
    const IFSelect_ReturnStatus status = reader.ReadFile(path);
    if (status == IFSelect_RetVoid)
      return Fail(message, "The STEP file \"" + file + "\" holds no entity.");
    if (status != IFSelect_RetDone)
      return Fail(message, "The STEP file \"" + file + "\" is garbled: its entities cannot be read.");
    if (std::string label, text; FirstFailedEntity(reader, label, text))
      return Fail(message, "The STEP file \"" + file + "\" is garbled: entity " + (label.empty() ? "?" : label) +
                               " cannot be read" + (text.empty() ? "" : " (" + text + ")") + ".");
    if (reader.TransferRoots() == 0)
      return Fail(message, "The STEP file \"" + file + "\" holds no shape.");
    VyrCellShape shape;
    shape.shape = reader.OneShape();
    if (shape.shape.IsNull())
      return Fail(message, "The STEP file \"" + file + "\" holds no shape.");
    body = VyrBody::Create(shape);
    if (!body || (body->GetNumberOfCells(1) == 0 && body->GetNumberOfCells(0) == 0))
    {
      body = nullptr;
      return Fail(message, "The STEP file \"" + file + "\" holds no geometry.");
    }
  }
  catch (const Standard_Failure& failure)
  {
    body = nullptr;
    return Fail(
        message,
        "The STEP file \"" + file + "\" cannot be read: " +
            std::string(failure.GetMessageString() ? failure.GetMessageString() : "a kernel failure") + ".");
  }
  if (message)
    message->clear();
  return S_OK;
}
