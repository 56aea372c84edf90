// The local meshing method of a studio: which default spec meshes its face partitions when a zone
// is remeshed or a hole is filled (see VyrQelStMeshEditingServices::InitializeStudio).
#pragma once

#include <cstdint>

enum VyrQelStMesherType : std::int32_t
{
  VyrQelStMesherTypeTria = 1,        // triangles only
  VyrQelStMesherTypeQuad = 2,        // quad-dominant
  VyrQelStMesherTypeQuadOnly = 3,
  VyrQelStMesherTypeQuadSplit = 6,
  VyrQelStMesherTypeFront = 10,      // triangles or quad-dominant, as the studio is
  VyrQelStMesherTypeMapFree = 20,
  VyrQelStMesherTypeMap = 30,
  VyrQelStMesherTypeAuto = 40,
};
