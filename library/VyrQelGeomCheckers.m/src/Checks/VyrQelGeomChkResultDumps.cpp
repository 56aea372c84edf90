/*
 * Prints the results of three checks to the trace. Each Dump reads its attributes back by name, so
 * a name changed where a check stores it must change here too. The stored pointers are untyped and
 * cast statically, so the records have to hold edges and faces as their names say. A missing edge
 * or face array ends a dump with a message and without its closing line, while other missing
 * values print a default.
 */
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelGeomChkResultInclusion.h"
#include "VyrQelGeomChkResultNonManifold.h"
#include "VyrQelGeomChkResultSmallFacesAngle.h"
#include "VyrQelGeomDBManager.h"
#include "VyrQelGeomEdge.h"
#include "VyrQelGeomFace.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

namespace
{
constexpr int kDumpedFaces = 10;  // an inclusion lists its first faces only

void PrintFace(const void* face)
{
  // A null entry is reported rather than skipped, so the lines still match the face count printed
  // before them.
  if (face)
    VyrQelTraceServices::_Print->TraPrint("   Face:%u\n",
                                          static_cast<const VyrQelGeomFace*>(face)->GetTopTag());
  else
    VyrQelTraceServices::_Print->TraPrint("Invalid NULL face for operator\n");
}

// The centre of the edge's box, in the body's frame.
void PrintLocation(const VyrQelGeomEdge* edge)
{
  VyrMathBox box;
  edge->Get3DBoundingBox(box);
  const VyrMathPoint centre = box.GetCenter();
  VyrQelTraceServices::_Print->TraPrint("Location: %f, %f, %f \n", centre.GetX(), centre.GetY(),
                                        centre.GetZ());
}
}  // namespace

void VyrQelGeomChkResultInclusion::Dump()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  print->TraPrint(" \n*******Begin dump of VyrQelGeomChkResultInclusion  ***********\n");
  int type = 0;
  GetIntAttribute("InclusionType", type);
  // Only the two small kinds are matched by value. Any other value counts as large, and
  // HasContainer tells an inclusion from an exclusion.
  if (type == static_cast<int>(VyrQelInclusionType::SmallSliver))
    print->TraPrint(" Component is a small sliver\n");
  else if (type == static_cast<int>(VyrQelInclusionType::SmallInclusion))
    print->TraPrint(" Component is a small inclusion\n");
  else if (HasContainer())
    print->TraPrint(" Component is a large inclusion\n");
  else
    print->TraPrint(" Component is a large exclusion\n");
  double ratio = 0.0;
  // The return code is not needed: a missing ratio is set to 0 and printed so.
  GetDoubleAttribute("VolumeRatio", ratio);
  print->TraPrint(" Volume ratio :%g\n", ratio);
  VyrQelArrayOfPtr* faces = nullptr;
  if (FAILED(GetArrayAttribute("ArrayOfFaces", faces)))
  {
    print->TraPrint("Inclusion operator must have at faces\n");
    return;
  }
  print->TraPrint(" Number of faces: %d\n", faces->Size());
  // The array counts from 1. With 25 faces, the line above says 25 and faces 1 to 10 are listed.
  for (int f = 1; f <= faces->Size() && f <= kDumpedFaces; ++f)
    PrintFace((*faces)[f]);
  if (const VyrMathBox* box = GetFacesBox())
  {
    VyrMathPoint centre = box->GetCenter();
    const VyrQelGeomDBManager* manager = GetManager();
    // Unlike PrintLocation, this dump moves the centre by the body's placement, so the two print
    // coordinates in different frames for a placed body. A detached result has no manager, and its
    // centre stays unmoved.
    const VyrMathTransformation* placement = manager ? manager->GetTransFormation() : nullptr;
    if (placement && !placement->IsIdentity())
      centre = *placement * centre;
    print->TraPrint("Center of faces box: x=%f, y=%f, z=%f\n", centre.GetX(), centre.GetY(), centre.GetZ());
  }
  print->TraPrint(" \n******* End dump of VyrQelGeomChkResultInclusion  ***********\n");
}

void VyrQelGeomChkResultNonManifold::Dump()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  print->TraPrint(" \n******* Begin dump of VyrQelGeomChkResultNonManifold  ***********\n");
  void* held = nullptr;
  GetPointerAttribute("NonManifoldEdge", held);
  const auto* edge = static_cast<const VyrQelGeomEdge*>(held);
  // The getter nulls the pointer when the attribute is absent, so one test covers a missing record
  // and a stored null.
  if (!edge)
  {
    print->TraPrint("Invalid NULL edge for operator\n");
    return;
  }
  print->TraPrint("   Edge:%u\n", edge->GetTopTag());
  VyrQelArrayOfPtr* faces = nullptr;
  if (FAILED(GetArrayAttribute("ArrayOfFaces", faces)))
  {
    print->TraPrint("Operator must have faces\n");
    return;
  }
  print->TraPrint(" Number of connected faces : %d\n", faces->Size());
  for (const void* face : std::as_const(*faces))
    PrintFace(face);
  PrintLocation(edge);
  print->TraPrint(" \n******* End dump of VyrQelGeomChkResultNonManifold  ***********\n");
}

void VyrQelGeomChkResultSmallFacesAngle::Dump()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  print->TraPrint(" \n******* Begin dump of VyrQelGeomChkResultSmallFacesAngle  ***********\n");
  void* held = nullptr;
  GetPointerAttribute("EdgeForAngle", held);
  const auto* edge = static_cast<const VyrQelGeomEdge*>(held);
  if (!edge)
  {
    print->TraPrint("Invalid NULL edge for operator\n");
    return;
  }
  print->TraPrint(" Angle between faces for edge: %d\n", static_cast<int>(edge->GetTopTag()));
  VyrQelArrayOfPtr* faces = nullptr;
  if (FAILED(GetArrayAttribute("ArrayOfFaces", faces)))
  {
    print->TraPrint("Operator must have faces\n");
    return;
  }
  // The angle belongs to one pair of faces, even on an edge with more faces around it, so a record
  // with another count cannot be explained by its angle.
  if (faces->Size() != 2)
  {
    print->TraPrint(" Invalid number of faces : %d\n", faces->Size());
    return;
  }
  for (VyrQelGeomFace* face : VyrTyped<VyrQelGeomFace>(std::as_const(*faces)))
  {
    if (face)
      print->TraPrint("   Face:%u, boxSize=%f\n", face->GetTopTag(), GetFacesBoxSize());
    else
      print->TraPrint("Invalid NULL face for operator\n");
  }
  double angle = -1.0;
  // The getter sets the angle to 0 before it looks for the record, so -1 has to be put back;
  // otherwise a missing angle would print like a true 0.
  if (FAILED(GetDoubleAttribute("AngleValue", angle)))
    angle = -1.0;
  print->TraPrint("Angle between faces ( in degrees ):%f\n", angle);
  PrintLocation(edge);
  print->TraPrint(" \n******* End dump of VyrQelGeomChkResultSmallFacesAngle  ***********\n");
}
