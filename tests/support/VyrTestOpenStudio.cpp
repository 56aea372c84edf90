/*
 * Runs a real meshing request on a body and stops before it is closed, so that tests can work on
 * the studio's partitions. The constructor builds the rules, writes them as text into a parameter
 * of a new part, and drives the mesher found on the part's feature as far as the global mesh. The
 * two query methods then go through the studio's specs manager and answer null or an empty set
 * when there is no studio. The destructor closes the request before it releases what the request
 * worked on.
 */
#include "VyrTestOpenStudio.h"

#include "VyrHostRules.h"
#include "VyrIQelBoundaryMesh.h"
#include "VyrIQelStSpec.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecsManager.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrQelGenericMesher.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelPath.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStListOfPartitions.h"

#include <gtest/gtest.h>

#include <string>

VyrTestOpenStudio::VyrTestOpenStudio(VyrBody* body, const VyrHostOptions& options,
                                     const std::function<void(VyrQelRulesSet&)>& addRules)
{
  VyrQelMeshManagerServices::CreateManager(_manager);
  _analysis = new VyrObject("VyrHostAnalysis");
  _manager->SetFeature(_analysis);
  // Each call after the first gives as its second name the type named just before, so the three
  // link into one chain. They run before the feature is created and asked for its mesher.
  VyrMetaClass::LateType("VyrQelTopologyMesher", "VyrQelMesher_Memory");
  VyrMetaClass::LateType("VyrQelSurfaceRulesMesher", "VyrQelTopologyMesher");
  VyrMetaClass::LateType("VyrQelSurfaceRulesMesher_Memory", "VyrQelSurfaceRulesMesher");
  VyrQelRulesSet_var rules;
  std::string message;
  EXPECT_EQ(VyrHostRules::Build(options, rules, message), S_OK) << message;
  // Has to come before the rules are written out below: the part receives their text, so a rule
  // added later would not reach it.
  if (addRules && rules)
    addRules(*rules.Get());
  VyrUnicodeString text;
  VyrQelRulesSetServicesPrivate::WriteToBuffer(rules.Get(), text);
  _feature = new VyrObject(VyrHostRules::MesherLateType(options.Command));
  _manager->CreateMeshPart("part", "2D", _feature, _part);
  auto* support = new VyrQelPath();
  support->SetBody(body);
  _part->SetSupport(support);
  // Gives up the constructor's own reference; from here on the path lives by what the part holds.
  support->Release();
  _part->SetParameter("Mesh", VyrHostRules::RulesParameter(options.Command), text);
  _feature->QueryInterface(IID_VyrIQelMesher, reinterpret_cast<void**>(&_mesher));
  if (_mesher)
    _frame = dynamic_cast<VyrQelGenericMesher*>(_mesher->GetImpl());
  // The steps run in this order and the first failure skips the rest. The studio then stays null
  // and the list of faces empty, which a test should check before using either.
  if (_frame && SUCCEEDED(_frame->Init(_part)) && SUCCEEDED(_frame->BuildSupport(1, 1)) &&
      SUCCEEDED(_frame->GlobalMesh()))
    studio = _frame->GetStudio();
  if (!studio)
    return;
  VyrQelStListOfPartitions partitions;
  studio->GetAllPartitions(partitions);
  for (VyrIQelStPartition* partition : partitions)
    if (partition->GetDimension() == 2)
      faces.push_back(partition);
}

VyrTestOpenStudio::~VyrTestOpenStudio()
{
  // The frame is a plain pointer into the mesher's implementation, so it must be used before the
  // mesher is released.
  if (_frame)
    _frame->Remove();
  if (_mesher)
    _mesher->Release();
  _part->Release();
  _feature->Release();
  _manager->Release();
  _analysis->Release();
}

VyrIQelStSpec* VyrTestOpenStudio::MakeSpec(VyrIQelStPartition* face, double size, const char* lateType) const
{
  VyrIQelStSpec* spec = nullptr;
  VyrQelStSpecsManager* manager = studio ? studio->GetSpecManager() : nullptr;
  if (!manager || FAILED(manager->CreateSpec(lateType, spec)) || !spec)
    return nullptr;
  // The value is passed as an array with its length, here a single size.
  spec->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size);
  VyrQelStListOfPartitions support(10);
  support.Add(face);
  spec->SetPartitions(support);
  return spec;
}

std::set<VyrQelStObject*> VyrTestOpenStudio::BoundaryNodes(VyrIQelStPartition* face) const
{
  std::set<VyrQelStObject*> nodes;
  VyrQelStSpecsManager* manager = studio ? studio->GetSpecManager() : nullptr;
  VyrIQelBoundaryMesh* boundary = manager ? manager->GetBoundaryMesh() : nullptr;
  int status = 0;
  // Compute comes first for this face's tag, since the nodes are read from its result. An empty
  // set can therefore also mean that the computation failed.
  if (!boundary || FAILED(boundary->Compute(face->GetTag(), status)))
    return nodes;
  int count = 0;
  VyrQelStNode** table = nullptr;
  VyrQel2DPointOnSupport* points = nullptr;
  boundary->GetNodes(count, table, points);
  // The set drops the order along the boundary and any repeated node, so it serves membership
  // tests and not walks round the face.
  nodes.insert(table, table + count);
  return nodes;
}
