/*
 * Writes one body to a STEP file and gives back S_OK or an error code. The shape is first
 * transferred into an in-memory model, whose product names, link numbers and header are then
 * overwritten, and only then does the model go to disk, so each edit must come before the final
 * write. A kernel exception ends as the same E_FAIL and sentence as an ordinary failure.
 */
#include "VyrStepWriter.h"

#include "VyrCellShape.h"
#include "VyrSilenceKernel.h"

#include <APIHeaderSection_MakeHeader.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Writer.hxx>
#include <Standard_Failure.hxx>
#include <StepBasic_Product.hxx>
#include <StepBasic_ProductDefinitionRelationship.hxx>
#include <StepData_StepModel.hxx>
#include <TCollection_HAsciiString.hxx>

namespace
{
HRESULT Fail(std::string* message, std::string text)
{
  if (message)
    *message = std::move(text);
  return E_FAIL;
}
}  // namespace

HRESULT VyrStepWriter::Write(const char* path, const VyrBody* body, std::string* message)
{
  // Bad arguments leave the caller's message as it was; the later exits fill or clear it.
  if (!path || !body)
    return E_INVALIDARG;
  const std::string file(path);
  VyrSilenceKernel();
  try
  {
    STEPControl_Writer writer;
    // These are settings of the whole process, not of this writer: they stay in force after the
    // call.
    Interface_Static::SetCVal("write.step.unit", "MM");
    Interface_Static::SetCVal("write.step.schema", "AP214IS");
    // With no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name:
    // "out/part.stp" and "part.stp" both give "part.stp".
    const std::string name = file.substr(file.rfind('/') + 1);
    if (writer.Transfer(body->GetShape().shape, STEPControl_AsIs) != IFSelect_RetDone)
      return Fail(message, "The body cannot be put into the STEP file \"" + file + "\".");
    // Products take the file's name and assembly links are numbered within the file; the kernel
    // would number both across the process.
    const Handle(StepData_StepModel) model = writer.Model();
    int products = 0;
    int links = 0;
    for (Standard_Integer i = 1; i <= model->NbEntities(); ++i)
    {
      const Handle(Standard_Transient) entity = model->Value(i);
      if (const Handle(StepBasic_Product) product = Handle(StepBasic_Product)::DownCast(entity))
      {
        // The count rises before the name is built: three products become "part.stp", "part.stp 1"
        // and "part.stp 2".
        const std::string text = products++ == 0 ? name : name + " " + std::to_string(products - 1);
        product->SetId(new TCollection_HAsciiString(text.c_str()));
        product->SetName(new TCollection_HAsciiString(text.c_str()));
      }
      else if (const Handle(StepBasic_ProductDefinitionRelationship) link =
                   Handle(StepBasic_ProductDefinitionRelationship)::DownCast(entity))
        link->SetId(new TCollection_HAsciiString(std::to_string(++links).c_str()));
    }
    APIHeaderSection_MakeHeader header(model);
    header.SetName(new TCollection_HAsciiString(name.c_str()));
    header.SetDescriptionValue(1, new TCollection_HAsciiString("a body of the VyrQel modeller"));
    header.SetOriginatingSystem(new TCollection_HAsciiString("VyrQel"));
    header.SetOrganizationValue(1, new TCollection_HAsciiString("VyrQel"));
    // A fixed stamp, so that the same body gives the same bytes.
    header.SetTimeStamp(new TCollection_HAsciiString("2000-01-01T00:00:00"));
    if (writer.Write(path) != IFSelect_RetDone)
      return Fail(message, "The STEP file \"" + file + "\" cannot be written.");
  }
  catch (const Standard_Failure& failure)
  {
    // A std::string must not be built from a null pointer, hence the stand-by text.
    return Fail(message, "The STEP file \"" + file + "\" cannot be written: " +
                             std::string(failure.GetMessageString() ? failure.GetMessageString() : "a kernel failure") +
                             ".");
  }
  // Clears what an earlier failed call may have left in the same string.
  if (message)
    message->clear();
  return S_OK;
}
