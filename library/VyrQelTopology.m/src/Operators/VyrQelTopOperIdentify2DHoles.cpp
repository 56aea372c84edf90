/*
 * Analyses the contours of faces created from holes and counts the results by shape. Run first
 * walks the faces: a contour without hole properties gets them and goes through ClassifyShape,
 * then CountIdentified sorts it into a HoleCounts that ends in the traces and statistics. A second
 * pass over the external contours identifies their sides only. The properties attached to a
 * contour are the shared state: where they exist already, both passes and the two single-contour
 * entry points leave them as they are, so whichever comes first decides how far the analysis goes.
 */
#include "VyrQelTopOperIdentify2DHoles.h"

#include "VyrFillDictionary.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTimer.h"
#include "VyrQelTop2DHoleProperties.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

VYR_DEFINE_EXTENSION(VyrQelTopOperIdentify2DHoles, VyrQelTopOperator, "VyrQelTopOperator012");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperIdentify2DHoles);

// Gives every hole face's contour its shape analysis once, while the topology is loaded. The record
// holds only its version: a replay identifies the holes again at the same point.

namespace
{
using Properties = VyrQelTop2DHoleProperties;

// Convexity, sides, then the first shape test that succeeds: rectangular, circular, oblong. A
// failure of the sides is returned; the hole then counts as unidentified.
HRESULT ClassifyShape(Properties* properties)
{
  // Convexity is asked for before the sides and kept, since it decides below whether the shape
  // tests run at all. A hole that is not convex gets no shape here and still ends with S_OK.
  const unsigned char convex = properties->IsConvex();
  const HRESULT sides = properties->IdentifyAllSides(-1.0);
  if (FAILED(sides))
  {
    // ShapeDone is added on each way out of this function, failure included. It tells that the
    // analysis has ended, not that a shape was found.
    properties->AddStatus(Properties::HoleStatusShapeDone);
    return sides;
  }
  if (!convex)
  {
    properties->AddStatus(Properties::HoleStatusShapeDone);
    return S_OK;
  }
  // The status is read again before each test, so a test that added ShapeDone itself would keep
  // the later ones from running.
  const auto open = [properties] { return !properties->HasStatus(Properties::HoleStatusShapeDone); };
  // The -1.0 starting values work with the > 0.0 tests: if the circular test answers true but
  // leaves the diameter at -1.0, its answer is not used and the oblong test gets its turn.
  double diameter = -1.0;
  double length = -1.0;
  double width = -1.0;
  if (properties->GetShape() != Properties::HoleShapeRectangular && open() && properties->ComputeRectangularShape())
    properties->SetShape(Properties::HoleShapeRectangular);
  else if (properties->GetShape() != Properties::HoleShapeCircular && open() &&
           properties->ComputeCircularShape(diameter) && diameter > 0.0)
  {
    properties->SetDiameter(diameter);
    properties->SetShape(Properties::HoleShapeCircular);
  }
  else if (properties->GetShape() != Properties::HoleShapeOblong && open() &&
           properties->ComputeOblongShape(length, width) && length > 0.0 && width > 0.0)
  {
    properties->SetOblongDimensions(length, width);
    properties->SetShape(Properties::HoleShapeOblong);
  }
  properties->AddStatus(Properties::HoleStatusShapeDone);
  return S_OK;
}

// Totals of one run. Each hole counted in holes ends in exactly one of identified and
// unidentified, and the remaining counters grow for identified holes only.
struct HoleCounts
{
  int holes = 0;
  int identified = 0;
  int unidentified = 0;
  int convex = 0;
  int concave = 0;
  int rectangular = 0;
  int circular = 0;
  int oblong = 0;
  int other = 0;
  int ratioUpTo2 = 0;
  int ratioAbove2 = 0;
  int badShape = 0;
};

// The identified count goes up before anything can return. A hole whose dimensions or shape factor
// come back negative is therefore still counted by convexity and shape, and is missing from the
// ratio counters only.
void CountIdentified(Properties* properties, unsigned tag, HoleCounts& counts)
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  ++counts.identified;
  if (properties->HasStatus(Properties::HoleStatusConvex))
    ++counts.convex;
  if (properties->HasStatus(Properties::HoleStatusNotConvex))
    ++counts.concave;
  // Shape Other counts only for a convex hole, so the four shape counters can add up to less than
  // the identified holes.
  const Properties::HoleShape shape = properties->GetShape();
  if (shape == Properties::HoleShapeRectangular)
    ++counts.rectangular;
  else if (shape == Properties::HoleShapeCircular)
    ++counts.circular;
  else if (shape == Properties::HoleShapeOblong)
    ++counts.oblong;
  else if (shape == Properties::HoleShapeOther && properties->HasStatus(Properties::HoleStatusConvex))
    ++counts.other;
  double length = -1.0;
  double width = -1.0;
  double third = -1.0;
  properties->GetDimensions(length, width, third);
  if (length < 0.0 || width < 0.0)
  {
    print.TraPrint("Fail to identify length/width for holeContour: %u\n", tag);
    return;
  }
  const double shapeFactor = properties->GetShapeFactor();
  if (shapeFactor < 0.0)
  {
    print.TraPrint("Fail to identify shapeFactor for holeContour: %u\n", tag);
    return;
  }
  if (shape != Properties::HoleShapeOblong && shape != Properties::HoleShapeOther)
    return;
  // Adding 1.0 detects a width that is negligible or zero, and the short circuit then skips the
  // division. A hole 30 long and 10 wide gives 3.0 and counts as above 2. One of 15 by 10 gives
  // 1.5 and goes on to the shape factor: 0.5 makes it a bad shape, 1.0 puts it in ratioUpTo2.
  if (width + 1.0 == 1.0 || length / width > 2.0)
    ++counts.ratioAbove2;
  else if (shapeFactor < 0.6 || shapeFactor > 1.4)
    ++counts.badShape;
  else
    ++counts.ratioUpTo2;
}

HRESULT IdentifyHoles(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopManager* manager)
{
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!algorithms || !specifications)
    return E_UNEXPECTED;
  VyrTrace& print = *VyrQelTraceServices::_Print;
  HoleCounts counts;
  for (VyrQelTopologicalObject* object = manager->GetFirstFace(); object; object = object->GetNext())
  {
    auto* face = static_cast<VyrQelTopFace*>(object);
    // A face still to be sewn is left out only when the specifications ask for all button holes to
    // be sewn; otherwise it is analysed like the other holes.
    if (!face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole) ||
        face->HasStatus(VyrQelTopFaceStatus::SewnOnTessSupport) ||
        (face->HasStatus(VyrQelTopFaceStatus::ToSewOnTessSupport) && specifications->IsSewAllButtonHoles()))
      continue;
    VyrQelTopFaceContour* contour = face->GetFirstContour();
    if (!contour)
      continue;
    ++counts.holes;
    Properties* properties = contour->Get2DHoleProperties();
    // A contour that has properties from earlier goes straight to the count. A failed creation and
    // a failed classification both end as unidentified, and the walk goes on with the next face.
    if (!properties)
    {
      properties = Properties::Create2DHoleProperties(contour, 1);
      if (!properties || FAILED(ClassifyShape(properties)))
      {
        ++counts.unidentified;
        print.TraPrint("Fail to identify holeContour: %u\n", contour->GetTag());
        continue;
      }
    }
    CountIdentified(properties, contour->GetTag(), counts);
  }

  print.TraPrint("\n");
  print.TraPrint("Number of holes               : %d\n", counts.holes);
  print.TraPrint("Number of identified holes    : %d\n", counts.identified);
  print.TraPrint("Number of unidentified holes  : %d\n", counts.unidentified);
  print.TraPrint("Number of convex holes        : %d\n", counts.convex);
  print.TraPrint("Number of concave holes       : %d\n", counts.concave);
  print.TraPrint("Number of rectangular holes   : %d\n", counts.rectangular);
  print.TraPrint("Number of circular holes      : %d\n", counts.circular);
  print.TraPrint("Number of oblong holes        : %d\n", counts.oblong);
  print.TraPrint("Number of holes with L/W <= 2 : %d\n", counts.ratioUpTo2);
  print.TraPrint("Number of holes with L/W > 2  : %d\n", counts.ratioAbove2);
  print.TraPrint("Number of holes with bad shape: %d\n", counts.badShape);
  VyrTrace& reference = *VyrQelTraceServices::_MshRef;
  reference.TraPrint("\nHoles identification:\n");
  reference.TraPrint("Number of holes               : %4d\n", counts.holes);
  reference.TraPrint("Number of identified holes    : %4d\n", counts.identified);
  reference.TraPrint("Number of unidentified holes  : %4d\n", counts.unidentified);
  reference.TraPrint("Number of convex holes        : %4d\n", counts.convex);
  reference.TraPrint("Number of concave holes       : %4d\n", counts.concave);
  reference.TraPrint("Number of rectangular holes   : %4d\n", counts.rectangular);
  reference.TraPrint("Number of circular holes      : %4d\n", counts.circular);
  reference.TraPrint("Number of oblong holes        : %4d\n", counts.oblong);

  if (VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats; stats && stats->IsActive())
  {
    const struct
    {
      const char* name;
      int value;
    } columns[] = {
        {"NbHoles", counts.holes},           {"NbIdentifiedHoles", counts.identified},
        {"NbFailedToIdentifyHoles", counts.unidentified}, {"NbConvexHoles", counts.convex},
        {"NbConcaveHoles", counts.concave}, {"nbRectangularHoles", counts.rectangular},
        {"NbCircularHoles", counts.circular}, {"NbOblongHoles", counts.oblong},
        {"NbOtherHoles", counts.other},      {"NbRatioDimInfTo2", counts.ratioUpTo2},
    };
    // Column numbers come from the order of the table, 1 for NbHoles up to 10 for
    // NbRatioDimInfTo2, so an entry put in the middle shifts those after it.
    int column = 1;
    for (const auto& entry : columns)
      stats->SumColumnAttrValue("RECOGNIZE_HOLE", column++, entry.name, entry.value, "SUM", "", 1);
  }
  return S_OK;
}
}  // namespace

VyrQelTopOperIdentify2DHoles::VyrQelTopOperIdentify2DHoles() : VyrQelTopOperator(12)
{
  SetRecordVersions(1, 0);
  Reset();
}

void VyrQelTopOperIdentify2DHoles::Stream()
{
  StreamOperatorVersion();
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s MaxOp%9u\n", IsA(), GetMaxStreamNumber());
}

HRESULT VyrQelTopOperIdentify2DHoles::UnStream()
{
  UnStreamOperatorVersion(4);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s MaxOp%9u\n", IsA(), GetMaxStreamNumber());
  return S_OK;
}

HRESULT VyrQelTopOperIdentify2DHoles::InternalCheck()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager || !GetTopologyManagerAlgorithms())
    return E_UNEXPECTED;
  if (FAILED(CheckStep(10, 10)))
    return VYR_FAIL("the operator's step is out of range");
  // A topology without faces is answered with S_FALSE, a success code that FAILED does not catch.
  if (manager->GetNumberOfFace() < 1)
    return S_FALSE;
  return S_OK;
}

HRESULT VyrQelTopOperIdentify2DHoles::Run()
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint("\nBegin hole identification:\n--------------------------\n\n");
  const double start = VyrQelTimer();
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  // The result is discarded: when the specifications are missing, the hole counts are not written,
  // but Run goes on and ends with S_OK.
  static_cast<void>(IdentifyHoles(algorithms, manager));

  static const VyrSwitch noMeshFlow1D("VyrQelNoMeshFlow1D");
  // With record version 0 this pass is left out, and the external contours get no properties here.
  if (!noMeshFlow1D.IsOn() && GetRecordVersion() >= 1 && algorithms && manager)
  {
    VyrQelListOfTopologicalObject* contours = manager->GetExternalContours();
    const int count = contours ? contours->Size() : 0;
    for (int i = 0; i < count; ++i)
    {
      auto* contour = static_cast<VyrQelTopFaceContour*>(contours->GetFastAt(i));
      // Properties made by the hole walk are kept. With the two passes the other way round, a
      // contour reached by both would get its sides only, and the hole walk would no longer
      // classify it.
      if (!contour || contour->Get2DHoleProperties())
        continue;
      Properties* properties = Properties::Create2DHoleProperties(contour, 0);
      if (properties && FAILED(properties->IdentifyAllSides(-1.0)))
        properties->AddStatus(Properties::HoleStatusShapeDone);
    }
    print.TraPrint("\n");
    print.TraPrint("Number of External contours analyzed  : %d\n", count);
    print.TraPrint("\n");
  }
  print.TraPrint("\nEnd Hole identification CPU: %f (ms)\n\n", VyrQelTimer() - start);
  return S_OK;
}

// Does for one contour what Run does for the external ones: sides without shape, and ShapeDone
// only when the sides fail.
HRESULT VyrQelTopOperIdentify2DHoles::ComputeHoleSides(VyrQelTopFaceContour* contour)
{
  if (!contour)
    return VYR_FAIL("no contour is given");
  if (contour->Get2DHoleProperties())
    return S_OK;
  Properties* properties = Properties::Create2DHoleProperties(contour, 0);
  if (!properties)
    return VYR_FAIL("the hole's properties could not be created");
  const HRESULT sides = properties->IdentifyAllSides(-1.0);
  if (FAILED(sides))
  {
    properties->AddStatus(Properties::HoleStatusShapeDone);
    return sides;
  }
  return S_OK;
}

// Runs the full classification on one contour. One that already went through ComputeHoleSides is
// left as it is, so when the shape is wanted this call has to come first.
HRESULT VyrQelTopOperIdentify2DHoles::IdentifyHoleShape(VyrQelTopFaceContour* contour)
{
  if (!contour)
    return VYR_FAIL("no contour is given");
  if (contour->Get2DHoleProperties())
    return S_OK;
  Properties* properties = Properties::Create2DHoleProperties(contour, 1);
  if (!properties)
    return VYR_FAIL("the hole's properties could not be created");
  return ClassifyShape(properties);
}
