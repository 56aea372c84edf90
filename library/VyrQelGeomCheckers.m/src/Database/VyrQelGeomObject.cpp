/*
 * Gives the geometry cells their common services, and vertex, face and volume their queries and
 * dumps. Tags and boxes are read from the CAD cell behind the object, with 0 or an untouched box
 * when there is none. Neighbours are asked of the database through the manager, so an object
 * without a manager finds none. A vertex stores its placed coordinates, which SetCoordinates has
 * to fill before they are read.
 */
#include "VyrQelGeomObject.h"

#include "VyrCell.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelGeomDBManager.h"
#include "VyrQelGeomDatabase.h"
#include "VyrQelGeomEdge.h"
#include "VyrQelGeomFace.h"
#include "VyrQelGeomVertex.h"
#include "VyrQelGeomVolume.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"
#include "VyrVertex.h"

#include <cstring>

VYR_DEFINE_POOL(VyrQelGeomVertex);
VYR_DEFINE_POOL(VyrQelGeomFace);

unsigned int VyrQelGeomObject::GetTopTag() const
{
  const VyrCell* cell = GetTopologicalObject();
  return cell ? cell->GetTag() : 0u;
}

unsigned int VyrQelGeomObject::GetGeomTag() const
{
  // The modeller's curves and surfaces belong to their cell one for one: they carry its tag.
  const VyrCell* cell = GetTopologicalObject();
  // Here 0 also stands for a cell without geometry of its own, which GetTopTag does not tell
  // apart.
  return cell && GetGeometricObject() ? cell->GetTag() : 0u;
}

void VyrQelGeomObject::Get3DBoundingBox(VyrMathBox& box) const
{
  // Without a CAD cell the box is not touched, so the caller must know what it held before.
  if (const VyrCell* cell = GetTopologicalObject())
    cell->GetBoundingBox(box);
}

std::int64_t VyrQelGeomObject::GetWorkAsInt() const
{
  // The integer, pointer and double views share the one slot _work, so a value must be read in the
  // type it was last set in. Copying the bytes avoids reading the slot through a pointer of
  // another type, which the language does not allow.
  std::int64_t value = 0;
  std::memcpy(&value, &_work, sizeof value);
  return value;
}

void VyrQelGeomObject::SetWorkAsInt(std::int64_t value) { std::memcpy(&_work, &value, sizeof value); }

void* VyrQelGeomObject::GetWorkAsPtr() const
{
  void* pointer = nullptr;
  std::memcpy(&pointer, &_work, sizeof pointer);
  return pointer;
}

void VyrQelGeomObject::SetWorkAsPtr(void* pointer)
{
  // A pointer can be narrower than the slot, as with 4 bytes in a 32-bit build; clearing first
  // leaves no old bytes beside it.
  _work = 0;
  std::memcpy(&_work, &pointer, sizeof pointer);
}

double VyrQelGeomObject::GetWorkAsDouble() const
{
  double value = 0.0;
  std::memcpy(&value, &_work, sizeof value);
  return value;
}

void VyrQelGeomObject::SetWorkAsDouble(double value) { std::memcpy(&_work, &value, sizeof value); }

namespace
{
VyrQelGeomDatabase* DatabaseOf(const VyrQelGeomObject& object)
{
  return object.GetManager() ? object.GetManager()->GetGeomDatabase() : nullptr;
}

// Appends the database's cells of a dimension that `object` bounds.
void AppendIncident(const VyrQelGeomObject& object, int dimension, VyrQelArrayOfPtr& cells)
{
  if (const VyrQelGeomDatabase* database = DatabaseOf(object))
    for (VyrQelGeomCell* cell : database->GetIncidentCells(&object, dimension))
      cells.Append(cell);
}
}  // namespace

HRESULT VyrQelGeomVertex::SetCoordinates()
{
  // Zeroed first, so a failure below leaves the origin and not an older position.
  _xyz[0] = _xyz[1] = _xyz[2] = 0.0;
  const VyrQelGeomDatabase* database = DatabaseOf(*this);
  if (!database)
    return E_FAIL;
  const VyrMathTransformation* placement = database->GetTransformation();
  if (!placement)
    return VYR_QEL_LOG_ERROR("\"Transformation not found\"", E_FAIL);
  const auto* vertex = dynamic_cast<const VyrVertex*>(GetTopologicalObject());
  if (!vertex)
    return VYR_QEL_LOG_ERROR("\"VyrVertex not found\"", E_FAIL);
  double xyz[3] = {0.0, 0.0, 0.0};
  if (!vertex->GetPoint(xyz))
    return VYR_QEL_LOG_ERROR("\"VyrPoint not found\"", E_FAIL);
  if (!placement->IsIdentity())
  {
    // The twelve coefficients: the 3 × 3 matrix by rows, then the translation.
    double coefficients[12];
    placement->GetCoef(coefficients);
    // Take the rows (0, -1, 0), (1, 0, 0), (0, 0, 1), a quarter turn about z, and the translation
    // (10, 0, 0). The point (1, 2, 3) gives x = -2 + 10 = 8, y = 1 and z = 3.
    for (int row = 0; row < 3; ++row)
      _xyz[row] = coefficients[3 * row] * xyz[0] + coefficients[3 * row + 1] * xyz[1] +
                  coefficients[3 * row + 2] * xyz[2] + coefficients[9 + row];
  }
  else
    std::memcpy(_xyz, xyz, sizeof xyz);
  return S_OK;
}

void VyrQelGeomVertex::GetCoordinates(double xyz[3]) const { std::memcpy(xyz, _xyz, sizeof _xyz); }

// Appends to what the array already holds, unlike GetConnectedFaces, which clears it.
void VyrQelGeomVertex::GetConnectedEdges(VyrQelArrayOfPtr& edges) const { AppendIncident(*this, 1, edges); }

void VyrQelGeomVertex::GetConnectedFaces(VyrQelArrayOfPtr& faces) const
{
  faces.RemoveAll();
  VyrQelArrayOfPtr edges;
  GetConnectedEdges(edges);
  for (const VyrQelGeomEdge* edge : VyrTyped<const VyrQelGeomEdge>(edges))
    edge->GetConnectedFaces(faces);
  // Edges of one vertex share faces: at the corner of a cube, three edges with two faces each give
  // six entries, of which three remain.
  faces.RemoveDuplicate();
}

void VyrQelGeomVertex::Dump()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  print->TraPrint(" \n******* Dump of GeomVertex  ***********\n");
  print->TraPrint("TopTag: %u, GeomTag: %u\n", GetTopTag(), GetGeomTag());
  // Prints the stored position; it is not computed again here.
  print->TraPrint("Coordinates: x=%f, y=%f, z=%f \n", _xyz[0], _xyz[1], _xyz[2]);
  VyrQelArrayOfPtr edges;
  GetConnectedEdges(edges);
  print->TraPrint("\nConnected Edges (%d): \n", edges.Size());
  for (const VyrQelGeomEdge* edge : VyrTyped<const VyrQelGeomEdge>(edges))
    print->TraPrint("Edge:%u\n", edge->GetTopTag());
  VyrQelArrayOfPtr faces;
  GetConnectedFaces(faces);
  print->TraPrint("\nSeen Faces (%d):\n", faces.Size());
  for (const VyrQelGeomFace* face : VyrTyped<const VyrQelGeomFace>(faces))
    print->TraPrint("Face:%u\n", face->GetTopTag());
}

HRESULT VyrQelGeomFace::GetBorderEdges(VyrQelArrayOfPtr& edges) const
{
  // Cleared before the database is looked up, so a face without one returns S_OK with an empty
  // array.
  edges.RemoveAll();
  if (const VyrQelGeomDatabase* database = DatabaseOf(*this))
    for (VyrQelGeomCell* edge : database->GetBorderCells(this, 1))
      edges.Append(edge);
  return S_OK;
}

void VyrQelGeomFace::Dump()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  print->TraPrint(" \n******* Dump of GeomFace  ***********\n");
  print->TraPrint("TopTag: %u, GeomTag: %u\n", GetTopTag(), GetGeomTag());
  print->TraPrint("Bounding edges:\n");
  VyrQelArrayOfPtr edges;
  GetBorderEdges(edges);
  for (const VyrQelGeomEdge* edge : VyrTyped<const VyrQelGeomEdge>(edges))
    print->TraPrint("Edge:%u\n", edge->GetTopTag());
}

void VyrQelGeomVolume::Dump()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  print->TraPrint(" \n******* Dump of GeomVolume  ***********\n");
  print->TraPrint("TopTag: %u, GeomTag: %u\n", GetTopTag(), GetGeomTag());
}
