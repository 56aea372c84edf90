/*
 * Makes a manager with one "2D" part, and in the second type a studio on top that must be
 * destroyed before them.
 */
#include "VyrTestMeshPart.h"

#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelStudioOfMesh.h"

VyrTestMeshPart::VyrTestMeshPart(const char* name)
{
  VyrQelMeshManagerServices::CreateManager(manager);
  manager->CreateMeshPart(name, "2D", nullptr, part);
}

VyrTestMeshPart::~VyrTestMeshPart()
{
  part->Release();
  manager->Release();
}

VyrTestPartStudio::VyrTestPartStudio(const char* name)
{
  VyrQelMeshManagerServices::CreateManager(manager);
  manager->CreateMeshPart(name, "2D", nullptr, part);
  // A second reference, as the part is handed to the studio; the destructor releases just one
  // itself.
  part->AddRef();
  test = std::make_unique<VyrTestStudio>(new VyrQelStudioOfMesh(manager), part);
  face = test->AddFacePartition(1);
}

VyrTestPartStudio::~VyrTestPartStudio()
{
  test.reset();
  part->Release();
  manager->Release();
}
