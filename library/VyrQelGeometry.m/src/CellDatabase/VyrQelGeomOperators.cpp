// The cell database's records, lifecycle and small accessors.
#include "VyrQelGeomOperators.h"

#include "VyrCell.h"
#include "VyrCurve.h"
#include "VyrGeoFactory.h"
#include "VyrPvqTopologicalOperator.h"
#include "VyrQelBDTopoEdgeBlock.h"
#include "VyrQelBDTopoFaceBlock.h"
#include "VyrQelBDTopoRequire.h"
#include "VyrQelTraceServices.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrSurface.h"
#include "VyrTopData.h"
#include "VyrWdnIntersection.h"

#include <cstdio>

VyrQelGeomOperators::VyrQelGeomOperators()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelGeomOperators");
  _attributes = new VyrQelBDTopoAttrb();
  _faceUses = new VyrQelBDTopoMfcus();
  _edgeUses = new VyrQelBDTopoMedus();
  _vertexUses = new VyrQelBDTopoMvtus();
  // The key has to be drawn before a cell is added or located.
  _attributes->InitLoading();
  // CreateHostObjects later reads the origin and directions back from this plane to build the
  // modeller's plane.
  _workPlane.Set(_firstPoint, _firstVector, _secondVector);
}

VyrQelGeomOperators::VyrQelGeomOperators(const VyrQelGeomOperators& other) = default;
VyrQelGeomOperators& VyrQelGeomOperators::operator=(const VyrQelGeomOperators& other) = default;

VyrQelGeomOperators::~VyrQelGeomOperators()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelGeomOperators");
  // A destructor cannot stop on a broken invariant: without its arrays there is nothing to free.
  if (!_attributes)
    return;
  // The blocks hang on the records, so they go before the arrays that hold the records. The chain
  // supplies the type that the delete needs: edges carry edge blocks and faces carry face blocks.
  for (Attrb* edge = _firstEdge; edge; edge = edge->next)
  {
    delete static_cast<VyrQelBDTopoEdgeBlock*>(edge->block);
    edge->block = nullptr;
  }
  for (Attrb* face = _firstFace; face; face = face->next)
  {
    delete static_cast<VyrQelBDTopoFaceBlock*>(face->block);
    face->block = nullptr;
  }
  // Reads the records to reach their cells, so it has to run before the attribute array is
  // deleted.
  _attributes->EndLoading();
  delete _attributes;
  delete _faceUses;
  delete _edgeUses;
  delete _vertexUses;
  delete _workLine;
  delete _workPlaneSurface;
  delete _curveIntersection;
  delete _faceIntersection;
  delete _topologicalOperator;
  // The configuration is reference counted and may be shared, so it is released, not deleted.
  if (_configuration)
    _configuration->Release();
  delete _topData;
  delete[] _candidates;
  delete[] _lengths;
  _attributes = nullptr;
  _faceUses = nullptr;
  _edgeUses = nullptr;
  _vertexUses = nullptr;
  _workLine = nullptr;
  _workPlaneSurface = nullptr;
  _curveIntersection = nullptr;
  _faceIntersection = nullptr;
  _topologicalOperator = nullptr;
  _configuration = nullptr;
  _topData = nullptr;
  // The factory and the selection are not owned: their pointers are only cleared.
  _implicitFactory = nullptr;
  _factory = nullptr;
  _selection = nullptr;
  _candidates = nullptr;
  _lengths = nullptr;
}

// Second stage of construction, for what needs a factory; GetTolerance requires it to have run. It
// belongs once in an object's life, since the pointers are overwritten without deleting what they
// held.
void VyrQelGeomOperators::CreateHostObjects(VyrGeoFactory* factory, VyrSoftwareConfiguration* configuration)
{
  _factory = factory;
  _implicitFactory = factory;
  VYR_QEL_BD_REQUIRE(_implicitFactory, "_ImFactory");
  double first[3], second[3], origin[3], u[3], v[3];
  _firstPoint.GetCoord(first);
  _secondPoint.GetCoord(second);
  _workPlane.GetOrigin().GetCoord(origin);
  _workPlane.GetFirstDirection().GetCoord(u);
  _workPlane.GetSecondDirection().GetCoord(v);
  _workLine = _implicitFactory->CreateLine(first, second);
  _workPlaneSurface = _implicitFactory->CreatePlane(origin, u, v);
  // A configuration passed in gets an extra reference to balance the Release in the destructor;
  // one made here is released there without an added reference.
  if (configuration)
    configuration->AddRef();
  else
    configuration = new VyrSoftwareConfiguration();
  _configuration = configuration;
  _topData = new VyrTopData(_configuration);
  _topologicalOperator = VyrPvqCreateTopologicalOperator(_implicitFactory, _topData, nullptr);
  _curveIntersection = VyrWdnCreateIntersection(_implicitFactory, _configuration, _workLine, _workPlaneSurface);
  _faceIntersection = VyrWdnCreateIntersection(_implicitFactory, _configuration, _workLine, _workPlaneSurface);
}

// Answers null for number 0, without an attribute array, and for a record that has no cell. Unlike
// GetAttribute it does not compare the number with the size, but leaves that to GetInfo.
VyrCell* VyrQelGeomOperators::GetCell(int n) const
{
  if (n == 0 || !_attributes)
    return nullptr;
  const Attrb* record = _attributes->GetInfo(n);
  return record ? record->cell : nullptr;
}

Attrb* VyrQelGeomOperators::LocateCell(VyrCell* cell) const
{
  VYR_QEL_BD_REQUIRE(_attributes, "_Pattrb");
  return _attributes->LocateCell(cell);
}

std::uint32_t VyrQelGeomOperators::GetGeomType(const Attrb* record) const
{
  if (!record || !_attributes)
    return 0;
  return VyrQelBDTopoAttrb::GetGeomType(record);
}

// A null cur starts the chain of the given type; otherwise cur moves on one record and type is not
// looked at. Any type other than vertex, edge or face starts the volumes. After the last record
// cur is null and the result 0, so a further call would start again.
int VyrQelGeomOperators::Next(int type, Attrb*& cur) const
{
  if (cur)
    cur = cur->next;
  else if (type == VyrQelGeomVertex)
    cur = _firstVertex;
  else if (type == VyrQelGeomEdge)
    cur = _firstEdge;
  else if (type == VyrQelGeomFace)
    cur = _firstFace;
  else
    cur = _firstVolume;
  return cur ? 1 : 0;
}

// Null can mean the end of the chain or a record without a cell; cur is null only at the end, so
// loops should test cur.
VyrCell* VyrQelGeomOperators::NextCell(int type, Attrb*& cur) const
{
  Next(type, cur);
  return cur ? cur->cell : nullptr;
}

// Type 0 counts the records of all types together, while an unknown type gives 0.
int VyrQelGeomOperators::GetNumberOfCell(int type) const
{
  switch (type)
  {
  case 0:
    return _attributes ? _attributes->GetSize() : 0;
  case VyrQelGeomVertex:
    return _numberOfVertices;
  case VyrQelGeomEdge:
    return _numberOfEdges;
  case VyrQelGeomFace:
    return _numberOfFaces;
  case VyrQelGeomVolume:
    return _numberOfVolumes;
  default:
    return 0;
  }
}

int VyrQelGeomOperators::GetNumberOfCellUse(int type) const
{
  switch (type)
  {
  case VyrQelGeomVertex:
    return _vertexUses ? _vertexUses->GetSize() : 0;
  case VyrQelGeomEdge:
    return _edgeUses ? _edgeUses->GetSize() : 0;
  case VyrQelGeomFace:
    return _faceUses ? _faceUses->GetSize() : 0;
  // Volumes have no array of uses, so their number of cells is the answer.
  case VyrQelGeomVolume:
    return _numberOfVolumes;
  default:
    return 0;
  }
}

int VyrQelGeomOperators::IsLinear(const Attrb* record) const
{
  VYR_QEL_BD_REQUIRE(record, "Attr");
  // The type is tested before the cast because an edge's block is a different structure. A face
  // without a block counts as not linear.
  if (!_attributes || VyrQelBDTopoAttrb::GetGeomType(record) != VyrQelGeomFace || !record->block)
    return 0;
  return static_cast<const VyrQelBDTopoFaceBlock*>(record->block)->planar;
}

double VyrQelGeomOperators::GetTolerance() const
{
  VYR_QEL_BD_REQUIRE(_implicitFactory, "_ImFactory");
  return _implicitFactory->GetResolution(0);
}

void VyrQelGeomOperators::GetBoxSizeAndOrigin(double size[3], double origin[3]) const
{
  for (int i = 0; i < 3; ++i)
  {
    size[i] = _boxSize[i];
    origin[i] = _boxOrigin[i];
  }
}

void VyrQelGeomOperators::SetBoxSizeAndOrigin(const double size[3], const double origin[3])
{
  for (int i = 0; i < 3; ++i)
  {
    _boxSize[i] = size[i];
    _boxOrigin[i] = origin[i];
  }
}

// The buffer needs room for 80 characters, as snprintf cuts a longer name to 79 and a zero. A type
// name Abc with tag 12 and record number 7 gives Abc12:7. With neither a cell nor an attribute
// array, the buffer is left untouched.
void VyrQelGeomOperators::GetName(const Attrb* record, char* buffer) const
{
  VYR_QEL_BD_REQUIRE(record, "Attr");
  constexpr std::size_t kNameSize = 80;
  if (record->cell)
  {
    const char* typeName = record->cell->IsA();
    const std::uint32_t type = VyrQelBDTopoAttrb::GetGeomType(record);
    // On an edge or a face that has geometry, the geometry's type name replaces the cell's class
    // name.
    if (record->geometry && type == VyrQelGeomEdge)
      typeName = static_cast<const VyrCurve*>(record->geometry)->GetTypeName();
    else if (record->geometry && type == VyrQelGeomFace)
      typeName = static_cast<const VyrSurface*>(record->geometry)->GetTypeName();
    std::snprintf(buffer, kNameSize, "%s%u:%d", typeName, record->cell->GetTag(), record->number);
  }
  else if (_attributes)
  {
    std::snprintf(buffer, kNameSize, "TypeM8%d:%d", static_cast<int>(VyrQelBDTopoAttrb::GetGeomType(record)),
                  record->number);
  }
}
