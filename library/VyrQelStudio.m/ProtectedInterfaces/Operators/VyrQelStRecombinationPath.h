// The path along which a triangle is walked to meet another one: its end nodes and triangles, the
// nodes between, and what may happen at the end. The caller owns it for the call that uses it.
#pragma once

#include <memory>

class VyrQelStFace;
class VyrQelStListOfObjects;
class VyrQelStNode;

struct VyrQelStRecombinationPath
{
  VyrQelStRecombinationPath();
  ~VyrQelStRecombinationPath();
  VyrQelStRecombinationPath(const VyrQelStRecombinationPath&) = delete;
  VyrQelStRecombinationPath& operator=(const VyrQelStRecombinationPath&) = delete;

  VyrQelStNode* _StartNode = nullptr;
  VyrQelStNode* _EndNode = nullptr;
  VyrQelStFace* _StartTriangle = nullptr;
  VyrQelStFace* _EndTriangle = nullptr;  // may be null
  unsigned char _SmoothPath = 0;
  unsigned char _MergeAtEnd = 0;
  std::unique_ptr<VyrQelStListOfObjects> _Intermediate;  // strictly between the end nodes
};
