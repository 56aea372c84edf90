#include "VyrQelSweep3DServices.h"

HRESULT VyrQelSweep3DServices::ReadFaces(VyrIQelMeshPart* /*part*/, const VyrUnicodeString& /*name*/,
                                         VyrQelListOfPath& /*paths*/)
{
  return VYR_NOT_YET("sweep services");
}

HRESULT VyrQelSweep3DServices::ReadFaces(VyrIQelMeshPart* /*part*/, const VyrUnicodeString& /*name*/,
                                         VyrQelHashPTab& /*table*/)
{
  return VYR_NOT_YET("sweep services");
}

HRESULT VyrQelSweep3DServices::ReadFaces(VyrIQelMeshPart* /*part*/, const VyrUnicodeString& /*name*/,
                                         VyrListPtrVyrCell& /*cells*/)
{
  return VYR_NOT_YET("sweep services");
}

HRESULT VyrQelSweep3DServices::ReadCells(VyrIQelMeshPart* /*part*/, VyrQelListOfPath& /*paths*/,
                                         VyrListPtrVyrCell& /*cells*/)
{
  return VYR_NOT_YET("sweep services");
}

HRESULT VyrQelSweep3DServices::ReadEdges(VyrIQelMeshPart* /*part*/, const VyrUnicodeString& /*type*/,
                                         VyrListPtrVyrCell& /*cells*/)
{
  return VYR_NOT_YET("sweep services");
}

HRESULT VyrQelSweep3DServices::ReadGuides(VyrIQelMeshPart* /*part*/, int& /*guideCount*/, int*& /*offsets*/,
                                          VyrEdge**& /*imposed*/, int& /*excludedCount*/,
                                          VyrEdge**& /*excluded*/)
{
  return VYR_NOT_YET("sweep services");
}

HRESULT VyrQelSweep3DServices::CheckFaces(VyrIQelMeshPart* /*part*/) { return VYR_NOT_YET("sweep services"); }

HRESULT VyrQelSweep3DServices::CreateError(VyrIQelMeshPart* /*part*/, int /*number*/,
                                           VyrListPtrVyrCell& /*cells*/, int /*errorType*/)
{
  return VYR_NOT_YET("sweep services");
}

HRESULT VyrQelSweep3DServices::ReadCaptures(VyrIQelMesher* /*mesher*/, int& /*kept*/, int& /*replaced*/,
                                            int& /*other*/)
{
  return VYR_NOT_YET("sweep services");
}

HRESULT VyrQelSweep3DServices::ReadCaptures(VyrIQelMesher* /*mesher*/, VyrQelHashPTab*& /*table*/,
                                            VyrQelStListOfPartitions& /*partitions*/,
                                            unsigned int*& /*codes*/)
{
  return VYR_NOT_YET("sweep services");
}

HRESULT VyrQelSweep3DServices::UpgradeMeshParts(VyrIQelMeshPart* /*part*/)
{
  return VYR_NOT_YET("sweep services");
}
