// Walks an operator's results forwards (from the first, the newest) and backwards (from the last),
// with two independent cursors; after the end (null) the next call starts again.
#pragma once

class VyrQelGeomChkOperator;
class VyrQelGeomChkResult;

class VyrQelGeomChkResultIter
{
public:
  explicit VyrQelGeomChkResultIter(VyrQelGeomChkOperator* owner) : _owner(owner) {}
  ~VyrQelGeomChkResultIter();

  VyrQelGeomChkResult* NextResult();
  VyrQelGeomChkResult* PrevResult();

private:
  VyrQelGeomChkOperator* _owner;
  VyrQelGeomChkResult* _backward = nullptr;
  VyrQelGeomChkResult* _forward = nullptr;
};
