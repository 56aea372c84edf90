// The results of the interference operators: interferences, their lists and triangle maps.
#include "VyrMapOfBodyFaceToMesh.h"
#include "VyrPolyBody.h"
#include "VyrPolyClashInterf.h"
#include "VyrPolyClearanceInterf.h"
#include "VyrPolyInterferenceList.h"
#include "VyrPolyTaggedMesh.h"

#include <algorithm>
#include <map>

// Copies the listed triangles into a mesh of their own, with only the vertices they use. The map
// gives each source vertex one copy, so two triangles that share an edge need 4 vertices and not
// 6. A triangle that cannot be read is left out without failing the whole.
std::unique_ptr<VyrPolyTaggedMesh> VyrPolyTaggedMesh::Extract(const VyrIPolyMesh& source,
                                                              const std::vector<int>& triangles)
{
  auto mesh = std::make_unique<VyrPolyTaggedMesh>();
  std::map<int, int> copies;  // source vertex to its copy
  for (const int t : triangles)
  {
    int corners[3];
    if (!source.GetTriangle(t, corners))
      continue;
    int copied[3];
    bool read = true;
    for (int k = 0; k < 3 && read; ++k)
    {
      const auto found = copies.find(corners[k]);
      if (found != copies.end())
      {
        copied[k] = found->second;
        continue;
      }
      double xyz[3];
      read = source.GetPosition(corners[k], xyz);
      if (read)
        copied[k] = copies[corners[k]] = mesh->AddVertex(xyz);
    }
    if (!read)
      continue;
    mesh->AddTriangle(copied[0], copied[1], copied[2]);
    // Pushed only together with a triangle, so that tags and triangles stay in step. From source
    // triangles 7, 9 and 12 with 9 unreadable, the tags are 7 and 12, and tag 2 is 12.
    mesh->_tags.push_back(t);
  }
  return mesh;
}

int VyrPolyTaggedMesh::GetTriangleTag(int t) const
{
  // Triangles count from 1 while the vector counts from 0. A number out of range gives 0, which is
  // no triangle number.
  return t >= 1 && t <= static_cast<int>(_tags.size()) ? _tags[static_cast<std::size_t>(t - 1)] : 0;
}

VyrIPolyMesh* VyrMapOfBodyFaceToMesh::Find(const VyrPolyFace* face) const
{
  // A linear search. The map keeps ownership of the mesh it returns.
  for (const Entry& entry : _entries)
    if (entry.face == face)
      return entry.mesh.get();
  return nullptr;
}

int VyrMapOfBodyFaceToMesh::GetNbTriangles() const
{
  int count = 0;
  for (const Entry& entry : _entries)
    count += entry.mesh->GetNbTriangles();
  return count;
}

HRESULT VyrMapOfBodyFaceToMesh::Add(VyrPolyFace* face, std::unique_ptr<VyrIPolyMesh> mesh)
{
  // A face can have one mesh only; a second is refused and not exchanged. The mesh comes by value,
  // so a refused one is destroyed on return.
  if (!face || !mesh || Find(face))
    return E_INVALIDARG;
  _entries.push_back({face, std::move(mesh)});
  return S_OK;
}

VyrPolyInterference::VyrPolyInterference(VyrPolyInterferenceKind kind, int id1, VyrPolyBody* body1, int id2,
                                         VyrPolyBody* body2)
    : _kind(kind), _id1(id1), _id2(id2), _body1(body1), _body2(body2)
{
  // The interference holds its own reference to both bodies, so it can outlive the operator that
  // made it. The destructor gives back what is taken here, under the same null tests.
  if (_body1)
    _body1->AddRef();
  if (_body2)
    _body2->AddRef();
}

VyrPolyInterference::~VyrPolyInterference()
{
  if (_body1)
    _body1->Release();
  if (_body2)
    _body2->Release();
}

HRESULT VyrPolyClashInterf::GetPenetrationData(double& depth, double direction[3], double point[3]) const
{
  // The outputs are written in either case. Only the S_OK answer tells that SetPenetrationData has
  // supplied them.
  depth = _depth;
  for (int k = 0; k < 3; ++k)
  {
    direction[k] = _direction[k];
    point[k] = _point[k];
  }
  return _hasData ? S_OK : S_FALSE;
}

void VyrPolyClashInterf::SetPenetrationData(double depth, const double direction[3], const double point[3], int sense)
{
  _hasData = true;
  _depth = depth;
  for (int k = 0; k < 3; ++k)
  {
    _direction[k] = direction[k];
    _point[k] = point[k];
  }
  _sense = sense;
}

void VyrPolyClearanceInterf::GetClosestPoints(double onFirst[3], double onSecond[3]) const
{
  for (int k = 0; k < 3; ++k)
  {
    onFirst[k] = _onFirst[k];
    onSecond[k] = _onSecond[k];
  }
}

void VyrPolyClearanceInterf::SetMinDistance(double distance, const double onFirst[3], const double onSecond[3])
{
  _distance = distance;
  for (int k = 0; k < 3; ++k)
  {
    _onFirst[k] = onFirst[k];
    _onSecond[k] = onSecond[k];
  }
}

void VyrPolyInterferenceList::Sort()
{
  // Orders by first body, then second body, then type; stable, so items equal in all three keep
  // the order in which they were appended. The items are dereferenced without a test and must not
  // be null.
  std::stable_sort(_items.begin(), _items.end(), [](const auto& a, const auto& b) {
    if (a->GetFirstBodyId() != b->GetFirstBodyId())
      return a->GetFirstBodyId() < b->GetFirstBodyId();
    if (a->GetSecondBodyId() != b->GetSecondBodyId())
      return a->GetSecondBodyId() < b->GetSecondBodyId();
    return a->GetType() < b->GetType();
  });
}
