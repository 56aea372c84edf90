/*
 * Common part of the operators that create an edge between two vertices of a face. SetOperands
 * stores the operands, InternalCheck obtains the curve from the derived class through
 * GetRelimCurve and finds the domain, and Run turns both into an edge with two opposite uses in a
 * new contour. Run relies on the curve and domain that InternalCheck leaves in the members, so the
 * check has to come first. The operator owns the curve until the edge takes it over.
 */
#include "VyrQelTopOperCreateEdge.h"

#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopActivateEdgeAlgorithms.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdgeOnFace.h"
#include "VyrQelTopEdgeUseOnFace.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <memory>

namespace
{
// A maximum size of 10 gives a tolerance of 0.05 when the domain is searched.
constexpr double kLocationToleranceOfSize = 0.005;  // of the topology size
constexpr unsigned kActivationSizeHint = 100;

// None and several are treated alike: an ambiguous answer gives null, and the caller must find the
// domain another way or fail.
VyrQelTopDomain* SingleDomain(const VyrQelListOfTopologicalObject& domains)
{
  return domains.Size() == 1 ? static_cast<VyrQelTopDomain*>(domains.GetFastAt(0)) : nullptr;
}

bool HasPoints(const VyrQelTessCurve* curve) { return curve && curve->GetNumberOfPoints() > 0; }
}  // namespace

// Trims the curve to the stretch between the two vertices and returns it. The function takes over
// the caller's reference and may release the curve it was given, so the caller must go on with the
// returned pointer alone. The first pass keeps what follows the first vertex, the second what
// precedes the second vertex on the shortened curve. With a length of 10 and vertices at 2 and 7,
// the first pass leaves a length of 8, on which the second vertex lies at 5, and the result has
// length 5.
VyrQelTessCurve* VyrQelTopOperCreateEdge::CutBetween(VyrQelTessCurve* curve, VyrQelTopVertex* first,
                                                     VyrQelTopVertex* second)
{
  const double length = curve->GetLength(curve->GetNumberOfPoints() - 1);
  // A vertex farther from the curve than this is traced but not refused: on a curve of length 10
  // the trace starts above 0.01.
  const double far = 0.001 * length;
  const VyrQelTopVertex* const ends[2] = {first, second};
  const char* const traces[2] = {"project vt1 %u : dist %f abs %f length %f\n",
                                 "project vt2 %u : dist %f abs %f length %f\n"};
  for (int end = 0; end < 2; ++end)
  {
    double xyz[3];
    ends[end]->GetCoor(xyz);
    double closest[3];
    double abscissa = 0.0;
    double distance = 0.0;
    curve->ClosestPoint(xyz, closest, abscissa, distance);
    if (distance > far)
      VyrQelTraceServices::_Print->TraPrint(traces[end], ends[end]->GetTag(), distance, abscissa, length);
    VyrQelTessCurve* before = nullptr;
    VyrQelTessCurve* after = nullptr;
    curve->Split(abscissa, before, after);
    VyrQelTessCurve* kept = end == 0 ? after : before;
    VyrQelTessCurve* dropped = end == 0 ? before : after;
    if (dropped)
      dropped->Release();
    // If the split gives no piece on the wanted side, the curve stays uncut at this end.
    if (kept)
    {
      curve->Release();
      curve = kept;
    }
  }
  return curve;
}

VyrQelTopOperCreateEdge::VyrQelTopOperCreateEdge(std::uint32_t operatorNumber) : VyrQelTopOperator(operatorNumber)
{
  Reset();
}

// A curve is still held here if no edge took it over, for instance when Run was not reached or the
// edge could not be made.
VyrQelTopOperCreateEdge::~VyrQelTopOperCreateEdge()
{
  if (_Curve)
    _Curve->Release();
}

void VyrQelTopOperCreateEdge::SetOperands(VyrQelTopVertex* first, VyrQelTopVertex* second, VyrQelTopFace* face,
                                          int newDomain)
{
  _FirstVertex = first;
  _SecondVertex = second;
  _Face = face;
  _NewDomain = newDomain;
  if (_Curve)
    _Curve->Release();
  _Curve = nullptr;
  _CreatedEdge = nullptr;
  _Domain = nullptr;
  Reset();
}

// Prepares the edge as well as checking it: on success the curve and the domain are set for Run.
// It can be repeated, because a curve from an earlier call is released before a new one is
// requested.
HRESULT VyrQelTopOperCreateEdge::InternalCheck()
{
  if (!_FirstVertex || !_SecondVertex)
  {
    VyrQelTraceServices::_Print->TraPrint("VyrQelTopOperCreateEdge::InternalCheck: vertex KO %u %u\n",
                                          _FirstVertex ? _FirstVertex->GetTag() : 0u,
                                          _SecondVertex ? _SecondVertex->GetTag() : 0u);
    return E_INVALIDARG;
  }
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager || !manager->GetMeshSpecs() || _FirstVertex->GetTag() == 0 || _SecondVertex->GetTag() == 0)
    return VYR_FAIL("a vertex of the new edge has no tag, or the manager no mesh specifications");
  const double tolerance = kLocationToleranceOfSize * manager->GetMeshSpecs()->GetMaxSize();
  if (!_Face)
  {
    VyrQelTraceServices::_Print->TraPrint("VyrQelTopOperCreateEdge::InternalCheck: NULL suppFace\n");
    return VYR_FAIL("the new edge has no support face");
  }
  if (_Face->GetTag() == 0)
    return VYR_FAIL("the support face of the new edge has no tag");

  // Clearing the member after the release keeps the destructor and a repeated check from releasing
  // the same curve again. The member may also be null here.
  auto dropCurve = [this] {
    VyrQelTraceServices::_Print->TraPrint("*** ERROR *** CurveOnSupport de longueur NULLE !  \n");
    if (_Curve)
      _Curve->Release();
    _Curve = nullptr;
    return VYR_FAIL("the curve of the new edge has no length");
  };
  // The flag sets the order of the two steps. At zero the curve comes first and its middle can
  // help to find the domain; otherwise the domain comes first and is available while the curve is
  // computed.
  if (_CurveAfterDomain == 0)
  {
    if (_Curve)
      _Curve->Release();
    _Curve = GetRelimCurve();
    if (!_Curve)
    {
      VyrQelTraceServices::_Print->TraPrint("SupportFace %u, vt1 %u, vt2 %u -> GetRelimCurve KO !\n", _Face->GetTag(),
                                            _FirstVertex->GetTag(), _SecondVertex->GetTag());
      return VYR_FAIL("no curve between the vertices on the support face");
    }
    if (!HasPoints(_Curve))
      return dropCurve();
  }

  // A domain given with the operands, or found by an earlier check, is kept and the search is
  // skipped.
  if (!_Domain)
  {
    const char* const failed = "VyrQelTopOperCreateEdge::InternalCheck:Determination Domain entre vt %u et vt %u KO\n";
    VyrQelListOfTopologicalObject onFace(1);
    // Record version 0 accepts just a single domain shared by both vertices on the support face
    // and has no search by position. The branch must stay as it is for such records to find the
    // same domain on replay.
    if (GetRecordVersion() == 0)
    {
      _FirstVertex->GetCommonObjects(_SecondVertex, VyrQelTopologicalDimension::Domain, onFace, 0, _Face);
      _Domain = SingleDomain(onFace);
      if (!_Domain)
      {
        VyrQelTraceServices::_Print->TraPrint(failed, _FirstVertex->GetTag(), _SecondVertex->GetTag());
        return VYR_FAIL("the vertices of the new edge share no single domain on the face");
      }
    }
    else
    {
      VyrQelListOfTopologicalObject common(1);
      _FirstVertex->GetCommonObjects(_SecondVertex, VyrQelTopologicalDimension::Domain, common, 0, nullptr);
      _Domain = SingleDomain(common);
      if (!_Domain)
      {
        // The middle of the new edge is located with a copy, so the first vertex keeps its own
        // point.
        VyrQel2DPointOnSupport point(*_FirstVertex->GetPointOnSupport());
        double xyz[3] = {0.0, 0.0, 0.0};
        if (_Curve)
        {
          int segment = 0;
          // The middle is taken along the curve, not between its ends: a curve of length 10 is
          // sampled at 5.
          _Curve->GetCoorOnTess(0.5 * _Curve->GetLength(_Curve->GetNumberOfPoints() - 1), segment, xyz);
        }
        else
        {
          double a[3];
          double b[3];
          _FirstVertex->GetCoor(a);
          _SecondVertex->GetCoor(b);
          // Without a curve the middle of the straight segment serves instead: (0, 0, 0) and (4,
          // 2, 0) give (2, 1, 0).
          for (int i = 0; i < 3; ++i)
            xyz[i] = 0.5 * (a[i] + b[i]);
        }
        point.SetCoordinates(xyz);
        point.LocateOnSupport(nullptr, 0);
        VyrQelTopDomain* located = nullptr;
        // A point that fell on another tessellated face says nothing about this one, so the search
        // is left out and the shared domain decides.
        if (point.GetTessFace() && point.GetTessFace() == _Face->GetTessFace())
        {
          VyrQelTopActivateEdgeAlgorithms search(kActivationSizeHint);
          if (search.Initialize(manager) < 0 || search.FindDomain(&point, tolerance, located) < 0)
            located = nullptr;
        }
        _FirstVertex->GetCommonObjects(_SecondVertex, VyrQelTopologicalDimension::Domain, onFace, 0, _Face);
        VyrQelTopDomain* shared = SingleDomain(onFace);
        // The domain found by position wins over the one the vertices share. A disagreement is
        // traced without failing, and the shared domain serves when the search finds nothing.
        if (located)
        {
          if (shared && shared != located)
            VyrQelTraceServices::_Print->TraPrint(
                "VyrQelTopOperCreateEdge::InternalCheck : GetCommonObjects (domain = %u) ne donne pas le m\xeame "
                "r\xe9sultat que FindDomain (_Domain = %u) entre les vertex vt1 =%u, vt2 =%u\n",
                shared->GetTag(), located->GetTag(), _FirstVertex->GetTag(), _SecondVertex->GetTag());
          _Domain = located;
        }
        else
          _Domain = shared;
        if (!_Domain)
        {
          VyrQelTraceServices::_Print->TraPrint(failed, _FirstVertex->GetTag(), _SecondVertex->GetTag());
          return VYR_FAIL("no domain holds the middle of the new edge");
        }
      }
    }
  }

  if (_CurveAfterDomain != 0)
  {
    if (_Curve)
      _Curve->Release();
    _Curve = GetRelimCurve();
    if (!_Curve)
    {
      VyrQelTraceServices::_Print->TraPrint("SupportFace %u, vt1 %u, vt2 %u ->Path KO !\n", _Face->GetTag(),
                                            _FirstVertex->GetTag(), _SecondVertex->GetTag());
      return VYR_FAIL("no path between the vertices on the support face");
    }
  }
  // This is the one test for points when the curve was computed after the domain; in the other
  // order the curve has passed it already.
  return HasPoints(_Curve) ? S_OK : dropCurve();
}

HRESULT VyrQelTopOperCreateEdge::Run()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!_FirstVertex || !_SecondVertex || !_Face || !_Curve || !manager)
    return VYR_FAIL("the new edge lacks a vertex, its face or its curve");
  // The new edge changes the state of its two vertices (an end may cease to be active): undo must
  // give them back as they are now.
  manager->RegisterObjectModification(_FirstVertex, -1);
  manager->RegisterObjectModification(_SecondVertex, -1);
  // If this fails the member still holds the curve, and the operator remains responsible for
  // releasing it.
  _CreatedEdge = manager->CreateEdgeOnFace(_Face, 0, _FirstVertex, _SecondVertex, _Curve);
  if (!_CreatedEdge)
  {
    VyrQelTraceServices::_Print->TraPrint("CreateEdge KO\n");
    return VYR_FAIL("the manager could not make the edge on the face");
  }
  _Curve = nullptr;  // the edge holds the curve's reference now
  VyrQelTopEdgeUse* forward = VyrQelTopEdgeUseOnFace::Create(_CreatedEdge, 1);
  // The sense parameter is an unsigned short, so -1 arrives as 65535.
  VyrQelTopEdgeUse* backward = VyrQelTopEdgeUseOnFace::Create(_CreatedEdge, static_cast<unsigned short>(-1));
  _CreatedEdge->SetFlag(VyrQelTopEdgeStatus::Double);
  _CreatedEdge->SetFlag(VyrQelTopStatus::Modified);
  manager->InvalidatePartitionManager();
  _Face->AddInternalEdge(_CreatedEdge);
  manager->RegisterObjectCreation(_CreatedEdge, -1);
  if (!_Domain)
    return VYR_FAIL("the new edge has no domain");
  // With this option the contour goes into a copy of the domain, and the copy is registered as a
  // creation so that it belongs to the operation.
  if (_NewDomain == 1)
  {
    unsigned char removed = 0;
    VyrQelTopDomain* copy = _Domain->CreateDomainFrom(removed);
    if (!copy)
      return VYR_FAIL("the domain of the new edge cannot be copied");
    manager->RegisterObjectCreation(copy, -1);
    _Domain = copy;
  }
  VyrQelTopDomainContour* contour = _Domain->CreateContour(0);
  if (!contour || !forward || !backward)
    return VYR_FAIL("no contour could be made for the new edge");
  // Both uses of the edge go into one contour, which runs from the first vertex to the second and
  // back. It is closed but encloses no area, and it is left inactive.
  VyrQelTopEdgeUse* uses[2] = {forward, backward};
  contour->AddComponents(uses, 2);
  contour->SetNotActive();
  if (VyrQelTopPrint::Get())
    VyrQelTraceServices::_Print->TraPrint("Creation EdgeOnFace : %u ds domain %u (fac %u)\n", _CreatedEdge->GetTag(),
                                          _Domain->GetTag(), _Face->GetTag());
  // Zero means a valid contour, and the tessellation is stored just in that case. Another value
  // dumps the contour and its domain and fails the operator.
  const short checked = contour->Check();
  if (checked == 0)
  {
    _CreatedEdge->StoreTessellation(1);
    return S_OK;
  }
  VyrQelTraceServices::_Print->TraPrint("Check Contour %u ier = %i \n", contour->GetTag(), checked);
  contour->Dump();
  _Domain->Dump();
  return VYR_FAIL("the contour of the new edge is invalid");
}
