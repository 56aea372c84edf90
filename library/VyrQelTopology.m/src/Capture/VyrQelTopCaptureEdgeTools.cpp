#include "VyrQelTopCaptureEdgeTools.h"

#include "VyrIQelMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrQelTopCapturedEdge.h"
#include "VyrQelTopManager.h"

VyrQelTopCaptureEdgeTools::VyrQelTopCaptureEdgeTools(int mode, double tolerance)
    : _Tolerance(tolerance),
      _Mode(mode)
{}

VyrQelTopCaptureEdgeTools::~VyrQelTopCaptureEdgeTools()
{
  Clean();
  if (_MeshPart)
    _MeshPart->Release();
  _MeshPart = nullptr;
  _Manager = nullptr;
  _Tolerance = 0.0;
  _Mode = 0;
  _Restricted = 0;
}

HRESULT VyrQelTopCaptureEdgeTools::Initialize(VyrQelTopManager* manager)
{
  if (!manager)
    return E_FAIL;
  _Manager = manager;
  VyrIQelMeshPart* part = manager->GetMeshPart();
  if (part)
    part->AddRef();
  if (_MeshPart)
    _MeshPart->Release();
  _MeshPart = part;
  return S_OK;
}

void VyrQelTopCaptureEdgeTools::GetCapturedPaths(VyrQelListOfPath*& paths)
{
  paths = nullptr;
  if (!_CapturedPaths || !_MeshPart)
    return;
  paths = new VyrQelListOfPath;
  paths->Append(*_CapturedPaths);
}

void VyrQelTopCaptureEdgeTools::Clean()
{
  for (int i = 0; i < _NumberOfCapturedEdges; ++i)
    delete _CapturedEdges[i];
  delete[] _CapturedEdges;
  _CapturedEdges = nullptr;
  _Capacity = 0;
  _NumberOfCapturedEdges = 0;
  delete _CapturedPaths;
  _CapturedPaths = nullptr;
}

HRESULT VyrQelTopCaptureEdgeTools::Execute() { return VYR_NOT_YET("automatic capture of curves"); }
