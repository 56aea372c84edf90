// The criteria that compare an element with its support read the support's normal under each node.

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaEvaluation.h"
#include "VyrQelCriteriaSetServices.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelGeometricalEnginePub.h"
#include "VyrQelPointOnSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
// A point on a surface whose normal is given.
class PointWithNormal : public VyrQelPointOnSupport
{
public:
  PointWithNormal(const double xyz[3], const double normal[3]) : VyrQelPointOnSupport(xyz)
  {
    for (int i = 0; i < 3; ++i)
      _normal[i] = normal[i];
  }
  int GetSupportDimension() const override { return 2; }
  unsigned char Is2DPointOnSupport() const override { return 1; }
  HRESULT EvalDirection(double direction[3]) const override
  {
    for (int i = 0; i < 3; ++i)
      direction[i] = _normal[i];
    return S_OK;
  }

private:
  double _normal[3];
};

double Measure(const char* name, VyrQelGeometricalEngine& engine)
{
  double value = -1.0;
  EXPECT_EQ(VyrQelCriterionServices::GetCriterion(name)->Evaluate(engine, value), S_OK) << name;
  return value;
}

struct Quadrangle
{
  Quadrangle(const double corners[4][3], const double normals[4][3])
  {
    for (int i = 0; i < 4; ++i)
      points.push_back(std::make_unique<PointWithNormal>(corners[i], normals[i]));
    std::vector<VyrQelPointOnSupport*> nodes;
    for (const auto& point : points)
      nodes.push_back(point.get());
    engine.reset(VyrQelConnectivityServices::GetConnectivity("QD4")->CreateGeometricalEnginePub());
    EXPECT_EQ(engine->Init(nodes.data()), S_OK);
  }
  std::vector<std::unique_ptr<PointWithNormal>> points;
  std::unique_ptr<VyrQelGeometricalEnginePub> engine;
};

// The unit square in z = 0: an engine on its corners alone, and the square on a support whose
// normal is tilted about y by the same angle under every corner.
struct UnitSquare
{
  UnitSquare()
  {
    plain.reset(VyrQelConnectivityServices::GetConnectivity("QD4")->CreateGeometricalEngine());
    const double* nodes[4] = {corners[0], corners[1], corners[2], corners[3]};
    EXPECT_EQ(plain->Init(nodes), S_OK);
  }
  Quadrangle TiltedBy(double degrees) const
  {
    const double tilt = degrees / 180.0 * std::numbers::pi;
    double normals[4][3];
    for (auto& normal : normals)
    {
      normal[0] = std::sin(tilt);
      normal[1] = 0.0;
      normal[2] = std::cos(tilt);
    }
    return Quadrangle(corners, normals);
  }
  const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  std::unique_ptr<VyrQelGeometricalEngine> plain;
};

TEST(GeometryCriteria, MeasureHowFarTheElementTurnsFromItsSupport)
{
  // A flat square over a support tilted by 30 degrees.
  const double tilt = std::numbers::pi / 6.0;
  const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  double normals[4][3];
  for (auto& normal : normals)
  {
    normal[0] = std::sin(tilt);
    normal[1] = 0.0;
    normal[2] = std::cos(tilt);
  }
  Quadrangle square(corners, normals);
  EXPECT_NEAR(Measure("VyrQelFaceDeviationCriterion", *square.engine), 30.0, 1e-9);
  EXPECT_NEAR(Measure("VyrQelNodeDeviationCriterion", *square.engine), 30.0, 1e-9);
  EXPECT_NEAR(Measure("VyrQelEdgeSagCriterion", *square.engine), 0.0, 1e-12);  // the support does not turn
}

TEST(GeometryCriteria, MeasureTheSagOfEdgesAcrossACylinder)
{
  // A quadrangle whose two edges across the axis are chords of a cylinder of radius R, each seeing an
  // angle 2 phi: the arc stands R (1 - cos phi) away from its chord.
  const double radius = 10.0, phi = 0.2;
  const double corners[4][3] = {{-radius * std::sin(phi), 0, radius * std::cos(phi)},
                                {radius * std::sin(phi), 0, radius * std::cos(phi)},
                                {radius * std::sin(phi), 1, radius * std::cos(phi)},
                                {-radius * std::sin(phi), 1, radius * std::cos(phi)}};
  double normals[4][3];
  for (int i = 0; i < 4; ++i)
  {
    normals[i][0] = corners[i][0] / radius;
    normals[i][1] = 0.0;
    normals[i][2] = corners[i][2] / radius;
  }
  Quadrangle chord(corners, normals);
  EXPECT_NEAR(Measure("VyrQelEdgeSagCriterion", *chord.engine), radius * (1.0 - std::cos(phi)), 1e-12);
  EXPECT_NEAR(Measure("VyrQelFaceDeviationCriterion", *chord.engine), phi * 180.0 / std::numbers::pi, 1e-9);

  // Without a support to read, the criteria cannot measure.
  const VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4");
  std::unique_ptr<VyrQelGeometricalEngine> plain(quadrangle->CreateGeometricalEngine());
  const double* nodes[4] = {corners[0], corners[1], corners[2], corners[3]};
  ASSERT_EQ(plain->Init(nodes), S_OK);
  double value = 0.0;
  EXPECT_EQ(VyrQelCriterionServices::GetCriterion("VyrQelEdgeSagCriterion")->Evaluate(*plain, value), E_FAIL);
}

TEST(GeometryCriteria, AnElementWithoutSupportIsRatedByItsShapeAlone)
{
  // A host element, loaded from its coordinates, has no support to be compared with: the geometry
  // criteria of the set leave it alone, instead of calling it bad.
  VyrIQelCriteriaSet* read = nullptr;
  ASSERT_EQ(VyrQelCriteriaSetServices::ReadSet(R"(<CriteriaSet name="ShapeAndDeviation">
  <Criterion name="MinAngle"><Limits element="QD4" error="45" warning="55" ideal="90"/></Criterion>
  <Criterion name="VyrQelNodeDeviationCriterion"><Limits error="30" warning="20"/></Criterion>
  <Criterion name="VyrQelFaceDeviationCriterion"><Limits error="45" warning="20"/></Criterion>
</CriteriaSet>)",
                                               "test", read),
            S_OK);
  VyrIQelCriteriaSet_var set;
  set.Attach(read);
  VyrQelCriteriaEvaluation record;
  ASSERT_EQ(set->Evaluate(*UnitSquare().plain, record), S_OK);
  EXPECT_EQ(record.NumberOfCriteria, 1);
  EXPECT_EQ(record.NumberInError, 0);
  EXPECT_EQ(record.NumberInWarning, 0);

  // On its support, tilted by 40 degrees under every corner, the same square is in error twice.
  ASSERT_EQ(set->Evaluate(*UnitSquare().TiltedBy(40.0).engine, record), S_OK);
  EXPECT_EQ(record.NumberOfCriteria, 3);
  EXPECT_EQ(record.NumberInError, 1);
  EXPECT_EQ(record.NumberInWarning, 1);
}

// A criterion of the host that reads the support: the tilt of the support's normal under the first
// node, in degrees.
class SupportTiltCriterion final : public VyrIQelCriterion
{
public:
  const char* GetName() const override { return "SupportTilt"; }
  const char* GetMagnitude() const override { return "Angle"; }
  bool IsLargerWorse() const override { return true; }
  bool NeedsGeometry() const override { return true; }
  bool IsAvailable(const VyrIQelConnectivity*) const override { return true; }
  HRESULT Evaluate(VyrQelGeometricalEngine& engine, double& value) const override
  {
    const auto* onSupport = dynamic_cast<const VyrQelGeometricalEnginePub*>(&engine);
    double normal[3] = {0.0, 0.0, 0.0};
    if (!onSupport || FAILED(onSupport->GetGeometryNormal(0, normal)))
      return E_FAIL;
    value = std::acos(normal[2]) * 180.0 / std::numbers::pi;
    return S_OK;
  }
  HRESULT GetDefaultLimits(const VyrIQelConnectivity*, double& first, double& second) const override
  {
    first = 30.0;
    second = 20.0;
    return S_OK;
  }
  double GetIdealValue(const VyrIQelConnectivity*) const override { return 0.0; }
};

TEST(GeometryCriteria, AHostCriterionOfTheSupportRatesAnElementOnItsSupportAmongThePlatformsOwn)
{
  // Beside criteria that read the nodes alone, a criterion of the host that reads the support is
  // still measured on the support, and left out without one.
  VyrIQelCriteriaSet* read = nullptr;
  ASSERT_EQ(VyrQelCriteriaSetServices::ReadSet(R"(<CriteriaSet name="ShapeAndTilt">
  <Criterion name="MinAngle"><Limits element="QD4" error="45" warning="55" ideal="90"/></Criterion>
</CriteriaSet>)",
                                               "test", read),
            S_OK);
  VyrIQelCriteriaSet_var set;
  set.Attach(read);
  const SupportTiltCriterion tilt;
  VyrQelCriterionRecord limits;
  limits.FirstLimit = 30.0;
  limits.SecondLimit = 20.0;
  ASSERT_EQ(set->AddRecord(&tilt, limits), S_OK);

  VyrQelCriteriaEvaluation record;
  ASSERT_EQ(set->Evaluate(*UnitSquare().plain, record), S_OK);
  EXPECT_EQ(record.NumberOfCriteria, 1);
  EXPECT_EQ(record.NumberInError, 0);

  ASSERT_EQ(set->Evaluate(*UnitSquare().TiltedBy(40.0).engine, record), S_OK);
  EXPECT_EQ(record.NumberOfCriteria, 2);
  EXPECT_EQ(record.NumberInError, 1);
  EXPECT_NEAR(record.WorstValue, 40.0, 1e-9);
}
}  // namespace
