/*
 * Creates the external topology vertex that stands for a CAD vertex, and records it by identifiers
 * so that a replay can find the CAD vertex again. SetOperands supplies the inputs, InternalCheck
 * validates them and reads the vertex's tag, and Run asks the topology manager for the new vertex
 * and registers it. Stream writes a record only once that vertex exists. UnStream reads the record
 * back, looks the CAD vertex up in the body table and passes it through SetOperands, after which
 * the check and the run proceed as the first time.
 */
#include "VyrQelTopOperCreateExternalVertex.h"

#include "VyrEQelTopologyStream.h"
#include "VyrFillDictionary.h"
#include "VyrQelPath.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrVertex.h"

#include <cmath>
#include <cstdint>

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateExternalVertex, VyrQelTopOperator, "VyrQelTopOperator088");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateExternalVertex);

namespace
{
// Used by Run when the operand state is 0.
constexpr std::int16_t kDefaultState = 3;
constexpr int kShapeTagFormat = 2;  // streams from this format version on record the shape tag

// For traces only: the upper half of a 64-bit pointer is lost.
unsigned Address(const void* pointer) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer)); }

// The new object gains its reference before the old one loses its own, so setting the same object
// twice is harmless.
template <class Held>
void Hold(Held*& field, Held* value)
{
  if (value)
    value->AddRef();
  if (field)
    field->Release();
  field = value;
}
}  // namespace

VyrQelTopOperCreateExternalVertex::VyrQelTopOperCreateExternalVertex() : VyrQelTopOperator(88)
{
  SetRecordVersions(1, 0);
  Reset();
}

VyrQelTopOperCreateExternalVertex::~VyrQelTopOperCreateExternalVertex()
{
  Hold(_Vertex, static_cast<VyrVertex*>(nullptr));
  Hold(_Path, static_cast<VyrQelPath*>(nullptr));
}

// Takes its own references on the vertex and the path, so the caller keeps and releases its own.
// The created vertex and its tag are reset, which makes InternalCheck necessary before the next
// Run.
void VyrQelTopOperCreateExternalVertex::SetOperands(VyrVertex* vertex, VyrQelPath* path, int cardIdentifier,
                                                    std::uint32_t shapeTag, double tolerance, int creationValue,
                                                    std::int16_t state, int extra)
{
  Hold(_Vertex, vertex);
  Hold(_Path, path);
  _CardIdentifier = cardIdentifier;
  _ShapeTag = shapeTag;
  _Tolerance = tolerance;
  _CreationValue = creationValue;
  _State = state;
  _Extra = extra;
  _CreatedVertex = nullptr;
  _VertexTag = 0;
  Reset();
}

HRESULT VyrQelTopOperCreateExternalVertex::InternalCheck()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  const auto refuse = [print](const char* text) {
    print->TraPrint("%s", text);
    return E_FAIL;
  };
  if (_CardIdentifier == 0)
    return refuse("no _CardID\n");
  if (!_Vertex)
    return refuse("no _VyrVertex\n");
  if (!_Path)
    return refuse("no _Support\n");
  // Read here rather than in SetOperands, so a tag of 0 stops the operator before anything is
  // created. UnStream could not find the vertex from such a tag.
  _VertexTag = _Vertex->GetTag();
  if (_VertexTag == 0)
    return refuse("no _PersistentTag\n");
  return S_OK;
}

HRESULT VyrQelTopOperCreateExternalVertex::Run()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return VYR_FAIL("there is no topology manager");
  // The default replaces a state of 0 only in this call. _State itself stays 0 and is streamed as
  // 0, so a replay makes the same substitution.
  _CreatedVertex = manager->CreateVertexExternal(_CardIdentifier, _Vertex, _Path, _Tolerance,
                                                 _State == 0 ? kDefaultState : _State, _CreationValue, 0);
  if (!_CreatedVertex)
    return VYR_FAIL("the external vertex could not be created");
  manager->RegisterObjectCreation(_CreatedVertex, -1);
  return S_OK;
}

// The order and widths of the fields are a contract with UnStream. When no vertex was created
// nothing is written at all, not even the operator version.
void VyrQelTopOperCreateExternalVertex::Stream()
{
  if (!_CreatedVertex)
    return;
  StreamOperatorVersion();
  StreamInt(&_CardIdentifier);
  StreamUnsignedInt(&_ShapeTag);
  StreamUnsignedInt(&_VertexTag);
  StreamShort(&_State);
  StreamInt(&_CreationValue);
  StreamDouble(&_Tolerance);
  // The extra value exists only in records of version 1 and later; UnStream applies the same
  // condition, or every later read would be shifted.
  if (GetRecordVersion() >= 1)
    StreamInt(&_Extra);
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s ID%9u TagShape%9u TagVertex%9u, St%6i VtE%9u MaxOp%9u\n",
                                         IsA(), static_cast<unsigned>(std::abs(_CardIdentifier)), _ShapeTag,
                                         _VertexTag, static_cast<int>(_State), _CreatedVertex->GetTag(),
                                         GetMaxStreamNumber());
}

HRESULT VyrQelTopOperCreateExternalVertex::UnStream()
{
  UnStreamOperatorVersion(4);
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopOperatorManager* store = manager ? manager->GetOperatorManager() : nullptr;
  if (!store)
    return VYR_FAIL("the topology has no operator manager");
  const int cardIdentifier = UnStreamInt();
  if (cardIdentifier == 0)
    return VYR_FAIL("the stream gives no card identifier");
  // The shape tag depends on the format version of the whole stream, while the extra value below
  // depends on the version of this operator's record; the two are not interchangeable. Without a
  // replay table, or with format 1, nothing is read for the shape tag and it is 0.
  VyrEQelTopologyStream* replay = store->GetReplayTable();
  const std::uint32_t shapeTag = replay && replay->GetFormatVersion() >= kShapeTagFormat ? UnStreamUnsignedInt() : 0u;
  const std::uint32_t vertexTag = UnStreamUnsignedInt();
  if (vertexTag == 0)
    return VYR_FAIL("the stream gives no vertex tag");
  const std::int16_t state = UnStreamShort();
  const int creationValue = UnStreamInt();
  const double tolerance = UnStreamDouble();
  // Older records end with the tolerance, and reading on would consume data of the next record.
  const int extra = GetRecordVersion() >= 1 ? UnStreamInt() : 0;

  VyrQelTopBodyTable* table = store->GetBodyTable();
  VyrCell* cell = nullptr;
  VyrQelPath* path = nullptr;
  // May hand over a cell, a path or both with references, so each is released separately on
  // refusal.
  HRESULT found = table ? table->FindCell(cardIdentifier, shapeTag, vertexTag, cell, path) : E_FAIL;
  // Collects every reason for refusal in one code, so that a single exit traces and releases. A
  // successful lookup with a missing cell or path becomes E_UNEXPECTED, and a cell of another kind
  // E_FAIL, which also protects the cast to VyrVertex below.
  HRESULT refusal = S_OK;
  if (!table)
    refusal = E_FAIL;
  else if (FAILED(found))
    refusal = found;
  else if (!cell || !path)
    refusal = E_UNEXPECTED;
  else if (!cell->IsAKindOf("VyrVertex"))
    refusal = E_FAIL;
  if (FAILED(refusal))
  {
    VyrQelTraceServices::_Print->TraPrint(
        "Impossible de retrouver VyrVertex From Card %i Tag %u VyrVertex %x support %x\n", cardIdentifier, vertexTag,
        Address(cell), Address(path));
    if (cell)
      cell->Release();
    if (path)
      path->Release();
    return refusal;
  }
  SetOperands(static_cast<VyrVertex*>(cell), path, cardIdentifier, shapeTag, tolerance, creationValue, state, extra);
  cell->Release();  // SetOperands took its own references
  path->Release();
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s ID%9u TagShape%9u TagVertex%9u, St%6i MaxOp%9u\n", IsA(),
                                         static_cast<unsigned>(std::abs(cardIdentifier)), shapeTag, vertexTag,
                                         static_cast<int>(state), GetMaxStreamNumber());
  return S_OK;
}
