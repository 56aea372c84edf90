// Host mesh parts for the tests: a new mesh manager with one "2D" part of a given name, alone or
// under a test studio of mesh with one face partition.
#pragma once

#include "VyrTestStudio.h"

#include <memory>

class VyrIQelMeshManager;
class VyrIQelMeshPart;
class VyrQelExtIStPartition2D;

// The manager and its part, both released at the end.
struct VyrTestMeshPart
{
  explicit VyrTestMeshPart(const char* name);
  ~VyrTestMeshPart();
  VyrTestMeshPart(const VyrTestMeshPart&) = delete;
  VyrTestMeshPart& operator=(const VyrTestMeshPart&) = delete;

  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
};

// A test studio of mesh on the part of a new manager, with one face partition (tag 1); the studio
// goes first at the end, then the part and the manager.
struct VyrTestPartStudio
{
  explicit VyrTestPartStudio(const char* name);
  ~VyrTestPartStudio();
  VyrTestPartStudio(const VyrTestPartStudio&) = delete;
  VyrTestPartStudio& operator=(const VyrTestPartStudio&) = delete;

  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  std::unique_ptr<VyrTestStudio> test;
  VyrQelExtIStPartition2D* face = nullptr;
};
