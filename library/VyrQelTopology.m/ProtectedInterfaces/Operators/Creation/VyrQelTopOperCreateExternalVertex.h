// Operator 088: an external vertex for a CAD vertex of another body. Record version 1 adds the
// extra value; the shape tag is read only from streams of format version 2 or more.
#pragma once

#include "VyrQelTopOperator.h"

#include <cstdint>

class VyrQelPath;
class VyrQelTopVertexExternal;
class VyrVertex;

class VyrQelTopOperCreateExternalVertex : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperCreateExternalVertex)

public:
  VyrQelTopOperCreateExternalVertex();
  ~VyrQelTopOperCreateExternalVertex() override;

  // state 0 means the default state 3; tolerance is a length.
  void SetOperands(VyrVertex* vertex, VyrQelPath* path, int cardIdentifier, std::uint32_t shapeTag,
                   double tolerance, int creationValue, std::int16_t state, int extra);
  VyrQelTopVertexExternal* GetCreatedVertex() const { return _CreatedVertex; }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

private:
  double _Tolerance = 1e20;
  VyrVertex* _Vertex = nullptr;  // referenced
  VyrQelPath* _Path = nullptr;   // referenced
  VyrQelTopVertexExternal* _CreatedVertex = nullptr;
  int _CardIdentifier = 0;
  std::uint32_t _ShapeTag = 0;
  int _Extra = 0;
  std::uint32_t _VertexTag = 0;
  int _CreationValue = 0;
  std::int16_t _State = 0;
};
