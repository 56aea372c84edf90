// Local specifications keep attributes and supports by name; the mesher parameter access finds a
// parameter in the rules, on a rule set or in a mesh part's rules text.

#include "VyrEQelLocalSpecificationADP.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelRule.h"
#include "VyrObject.h"
#include "VyrQelAttribute.h"
#include "VyrQelExtIMesherParameterAccess.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelLocalSpecificationServices.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"

#include <gtest/gtest.h>

namespace
{
// The new object is attached to a local handle, which owns it until the function returns. The
// returned handle is built from that object as the specification interface, so callers check it
// before use.
VyrIQelLocalSpecification_var MakeSpecification(const char* lateType)
{
  VyrBaseUnknown_var host;
  host.Attach(new VyrObject(lateType, "VyrQelLocalSpecification_Memory"));
  return VyrIQelLocalSpecification_var(host.Get());
}

TEST(LocalSpecification, KeepsAttributesByNameAndTellsWhenItChanged)
{
  const VyrIQelLocalSpecification_var spec = MakeSpecification("VyrQelTestLocalSpec_Memory");
  ASSERT_TRUE(spec);
  const VyrIQelLocalSpecificationPrivate_var marks(spec.Get());
  ASSERT_TRUE(marks);
  // Marked up to date first, so that the 0 read after the next write can only come from
  // SetAttribute clearing the mark.
  marks->SetUpToDate(1);

  EXPECT_EQ(spec->SetAttribute("SizeValue", 4.0), S_OK);
  EXPECT_EQ(marks->IsUpToDate(), 0);
  // Setting a name again adds a value instead of replacing the first: GetAttribute then gives the
  // latest, 5.0, while GetAttributeValues lists both 4.0 and 5.0.
  EXPECT_EQ(spec->SetAttribute("SizeValue", 5.0), S_OK);  // a second value
  EXPECT_EQ(spec->SetAttribute("AbsoluteSag", 2), S_OK);
  EXPECT_EQ(spec->SetAttribute("Name", VyrUnicodeString("left flange")), S_OK);

  double size = 0.0;
  int sag = 0;
  VyrUnicodeString name;
  EXPECT_EQ(spec->GetAttribute("SizeValue", size), S_OK);
  EXPECT_EQ(size, 5.0);
  EXPECT_EQ(spec->GetAttribute("AbsoluteSag", sag), S_OK);
  EXPECT_EQ(sag, 2);
  EXPECT_EQ(spec->GetAttribute("Name", name), S_OK);
  EXPECT_EQ(name, "left flange");
  VyrListVal<VyrUnicodeString> values;
  EXPECT_EQ(spec->GetAttributeValues("SizeValue", values), S_OK);
  EXPECT_EQ(values.Size(), 2);

  // A read of another type, or of a name that holds nothing, fails and leaves the output.
  EXPECT_EQ(spec->GetAttribute("SizeValue", sag), E_FAIL);
  // Still the 2 read from AbsoluteSag, as the failed read of a double into an int wrote nothing.
  EXPECT_EQ(sag, 2);
  EXPECT_EQ(spec->GetAttribute("NoSuchAttribute", size), E_FAIL);
  // Names are counted, not values: SizeValue with its two values counts once, beside AbsoluteSag
  // and Name. The failed lookup just before has added no entry.
  EXPECT_EQ(spec->GetNumberOfAttributes(), 3);

  VyrQelListOfPath none;
  EXPECT_EQ(spec->GetSupports("ConnectorList", none), E_FAIL);
  // Adding an empty list still creates the name, so the same read turns from E_FAIL into S_OK with
  // an empty list.
  EXPECT_EQ(spec->AddSupports("ConnectorList", none), S_OK);
  EXPECT_EQ(spec->GetSupports("ConnectorList", none), S_OK);
  EXPECT_TRUE(none.IsEmpty());

  // Every local specification late type answers through the same object, for both interfaces.
  VyrIQelMeshPart* part = nullptr;
  // MakeSpecification gives the object no father, so there is no mesh part to return and no
  // reference to release.
  EXPECT_EQ(spec->GetMeshPart(part), E_FAIL);
  EXPECT_EQ(dynamic_cast<VyrEQelLocalSpecificationADP*>(spec.Get()), dynamic_cast<VyrEQelLocalSpecificationADP*>(marks.Get()));
}

TEST(LocalSpecification, RemovesTheSupportsGivenUnderTheirNameOnly)
{
  const VyrIQelLocalSpecification_var spec = MakeSpecification("VyrQelTestLocalSpec_Memory");
  ASSERT_TRUE(spec);
  std::vector<VyrHandle<VyrQelPath>> paths;
  VyrQelListOfPath first, second;
  // Paths 0 and 1 go into the first list and path 2 into the second, so the two names have no path
  // in common.
  for (int i = 0; i < 3; ++i)
  {
    VyrBaseUnknown_var object;
    object.Attach(new VyrObject("VyrQelTestSupport", "VyrQelTestSupport_Memory"));
    // The handle in the vector takes over the new path's reference, which keeps the path alive for
    // the pointer comparison at the end.
    paths.emplace_back().Attach(new VyrQelPath({object.Get()}));
    (i < 2 ? first : second).Append(paths.back().Get());
  }
  ASSERT_EQ(spec->AddSupports("Edges", first), S_OK);
  ASSERT_EQ(spec->AddSupports("Guides", second), S_OK);

  // Removed from the second name, the path leaves the first one's as they were.
  EXPECT_EQ(spec->RemoveSupports("Guides", second), S_OK);
  VyrQelListOfPath held;
  EXPECT_EQ(spec->GetSupports("Guides", held), S_OK);
  // Removing the last support leaves the name in place with an empty list; only a name that was
  // never added fails.
  EXPECT_TRUE(held.IsEmpty());
  EXPECT_EQ(spec->GetSupports("Edges", held), S_OK);
  EXPECT_EQ(held.Size(), 2);

  // One of two removed, the other stays.
  VyrQelListOfPath one;
  one.Append(paths[0].Get());
  EXPECT_EQ(spec->RemoveSupports("Edges", one), S_OK);
  EXPECT_EQ(spec->GetSupports("Edges", held), S_OK);
  // The list came in with the two entries of the previous read, so a size of 1 also shows that
  // GetSupports replaces the contents of its output.
  ASSERT_EQ(held.Size(), 1);
  // The list counts from 1 and the vector from 0: held[1] is the first entry left, and paths[1] is
  // the second path made.
  EXPECT_EQ(held[1], paths[1].Get());
  EXPECT_EQ(spec->RemoveSupports("Vertices", one), E_FAIL);
}

TEST(LocalSpecification, IsMadeWithItsComponentNameAndFather)
{
  VyrIQelMeshManager* manager = nullptr;
  ASSERT_EQ(VyrQelMeshManagerServices::CreateManager(manager), S_OK);
  VyrHandle<VyrIQelMeshManager> heldManager;
  // CreateManager hands its reference to the caller. Attach takes it over without adding another,
  // so the test needs no Release of its own here.
  heldManager.Attach(manager);
  VyrIQelMeshPart* part = nullptr;
  ASSERT_EQ(manager->CreateMeshPart("Surface", "2D", nullptr, part), S_OK);
  VyrHandle<VyrIQelMeshPart> heldPart;
  heldPart.Attach(part);

  VyrIQelLocalSpecification* spec = nullptr;
  ASSERT_EQ(VyrQelLocalSpecificationServices::Create("VyrQelStudioBoundaryLayerSpec", nullptr, "Mesh", "layers", part, spec),
            S_OK);
  VyrIQelLocalSpecification_var held;
  held.Attach(spec);
  VyrUnicodeString text;
  EXPECT_EQ(spec->GetBasicComponent(text), S_OK);
  EXPECT_EQ(text, "Mesh");
  EXPECT_EQ(spec->GetLitteral(text), S_OK);
  EXPECT_EQ(text, "layers");
  VyrIQelMeshPart* owner = nullptr;
  ASSERT_EQ(spec->GetMeshPart(owner), S_OK);
  EXPECT_EQ(owner, part);
  // GetMeshPart returns a reference of its own in a raw pointer, so it is given back by hand;
  // heldPart keeps the part alive.
  owner->Release();
  // The first specification stays owned by its handle, whatever this call does to the raw pointer.
  EXPECT_EQ(VyrQelLocalSpecificationServices::Create("", nullptr, "Mesh", "", nullptr, spec), E_INVALIDARG);
}

TEST(LocalSpecification, AttributesHoldTheirValuesAtTheirWidth)
{
  VyrQelAttribute_var attribute;
  attribute.Attach(new VyrQelAttribute("Tags", VyrQelAttributeTag));
  const std::uint32_t tags[] = {7, 9, 11};
  ASSERT_EQ(attribute->SetTags(3, tags), S_OK);
  // Three tags of 4 bytes each make 12.
  EXPECT_EQ(attribute->GetSizeInBytes(), 12u);
  int tag = 0;
  // Values are indexed from 0, so index 2 is the last of the three tags and index 3 is refused.
  EXPECT_EQ(attribute->GetInteger(2, tag), S_OK);
  EXPECT_EQ(tag, 11);
  EXPECT_EQ(attribute->GetInteger(3, tag), E_INVALIDARG);
  // Setting text replaces the tags, although the attribute was made with the tag type: 9
  // characters and the zero give 10 bytes.
  ASSERT_EQ(attribute->SetText("QuadsOnly"), S_OK);
  EXPECT_EQ(attribute->GetSizeInBytes(), 10u);  // with its terminating zero
  VyrUnicodeString text;
  EXPECT_EQ(attribute->GetText(text), S_OK);
  EXPECT_EQ(text, "QuadsOnly");
  EXPECT_EQ(attribute->SetValues(VyrQelAttributeText, 1, "x"), E_INVALIDARG);
}

// One active rule with one parameter of value 8, used both as a rule set and as a mesh part's
// text.
const char* const kRules = R"(<RulesSet>
  <Rule type="VyrQelTestMeshRule" active="1"><Parameter name="MeshSizeValue">8</Parameter></Rule>
</RulesSet>)";

TEST(MesherParameterAccess, ReadsAndWritesTheRulesOfASetOrOfAMeshPart)
{
  VyrQelExtIMesherParameterAccess access;
  VyrQelRulesSet* read = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::ReadFromBuffer(kRules, read), S_OK);
  VyrQelRulesSet_var rules;
  rules.Attach(read);

  double size = 0.0;
  EXPECT_EQ(access.GetGlobalSpecification(rules.Get(), "MeshSizeValue", size), S_OK);
  EXPECT_EQ(size, 8.0);
  EXPECT_EQ(access.SetGlobalSpecification(rules.Get(), "MeshSizeValue", 9.0), S_OK);
  EXPECT_EQ(access.GetGlobalSpecification(rules.Get(), "MeshSizeValue", size), S_OK);
  EXPECT_EQ(size, 9.0);
  EXPECT_EQ(access.GetGlobalSpecification(rules.Get(), "NoSuchParameter", size), E_FAIL);
  // A failed read here resets the output to 0.0, unlike GetAttribute on a local specification,
  // which leaves it alone.
  EXPECT_EQ(size, 0.0);
  EXPECT_EQ(access.GetGlobalSpecification(nullptr, "MeshSizeValue", size), E_INVALIDARG);

  // A mesh part holds its rules as text in the parameter "MeshRule" of group "Mesh"; a write goes
  // back into that text.
  VyrIQelMeshManager* manager = nullptr;
  ASSERT_EQ(VyrQelMeshManagerServices::CreateManager(manager), S_OK);
  VyrHandle<VyrIQelMeshManager> heldManager;
  heldManager.Attach(manager);
  VyrIQelMeshPart* part = nullptr;
  ASSERT_EQ(manager->CreateMeshPart("Surface", "2D", nullptr, part), S_OK);
  VyrHandle<VyrIQelMeshPart> heldPart;
  heldPart.Attach(part);
  EXPECT_EQ(access.GetGlobalSpecification(part, "MeshSizeValue", size), E_FAIL);  // no rules text yet
  ASSERT_EQ(part->SetParameter("Mesh", "MeshRule", VyrUnicodeString(kRules)), S_OK);
  EXPECT_EQ(access.GetGlobalSpecification(part, "MeshSizeValue", size), S_OK);
  // The part reads 8 and not 9, because the earlier write changed only the separate rule set read
  // from the same text.
  EXPECT_EQ(size, 8.0);
  EXPECT_EQ(access.SetGlobalSpecification(part, "MeshSizeValue", 3.5), S_OK);
  EXPECT_EQ(access.GetGlobalSpecification(part, "MeshSizeValue", size), S_OK);
  EXPECT_EQ(size, 3.5);
  // A text parameter goes into the part's text the same way.
  VyrUnicodeString setName;
  // The rules text has no parameter of this name, so the write has to add it, not just change a
  // value.
  EXPECT_EQ(access.SetGlobalSpecification(part, "OptimizationCriteriaSet", VyrUnicodeString("Smooth")), S_OK);
  EXPECT_EQ(access.GetGlobalSpecification(part, "OptimizationCriteriaSet", setName), S_OK);
  EXPECT_EQ(setName, "Smooth");
  // The size written before must survive the second write, which shows that each write starts from
  // the part's current text.
  EXPECT_EQ(access.GetGlobalSpecification(part, "MeshSizeValue", size), S_OK);
  EXPECT_EQ(size, 3.5);
}

TEST(PointOnSupport, TheBaseIsAStraightPointWithNoSupport)
{
  const double a[3] = {0, 0, 0}, b[3] = {3, 4, 0};
  VyrQelPointOnSupport first(a), second(b), point;
  double distance = 0.0;
  EXPECT_EQ(first.ComputeDistance(&second, distance, nullptr), S_OK);
  // The offsets 3, 4 and 0 give a distance of 5.
  EXPECT_EQ(distance, 5.0);
  // A ratio of 0.2 is measured from the first point: 0.2 × 3 = 0.6 and 0.2 × 4 = 0.8. The result 1
  // means success, and a missing end point gives 0.
  EXPECT_EQ(point.PositionBetween(&first, &second, 0.2, 0), 1);
  EXPECT_DOUBLE_EQ(point.X(), 0.6);
  EXPECT_DOUBLE_EQ(point.Y(), 0.8);
  EXPECT_EQ(point.PositionBetween(nullptr, &second, 0.2, 0), 0);
  EXPECT_FALSE(point.Is0DPointOnSupport() || point.Is1DPointOnSupport() || point.Is2DPointOnSupport() ||
               point.Is3DPointOnSupport());
  EXPECT_EQ(point.IsLocatedOnSupport(), 0);
  // No support is told by -1, since 0 would read as the dimension of a point support.
  EXPECT_EQ(point.GetSupportDimension(), -1);
  const double move[3] = {1, 0, 0};
  EXPECT_EQ(point.Displace(move, 1.0, nullptr, VyrQelPointOnSupport::Straight), 0.0);
  EXPECT_EQ(point.CheckSupport(nullptr), 0);
  // The caller owns the clone, so a unique_ptr deletes it. It is another object than its source,
  // so IsEqual cannot be comparing addresses.
  std::unique_ptr<VyrQelPointOnSupport> copy(second.Clone());
  EXPECT_EQ(copy->IsEqual(&second), 1);
  EXPECT_EQ(copy->IsEqual(&first), 0);
}
}  // namespace
