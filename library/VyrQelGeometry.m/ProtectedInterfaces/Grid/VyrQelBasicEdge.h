// A light copy of a mesh edge between two basic nodes, with its box, for the proximity tests.
#pragma once

class VyrQelBasicNode;

class VyrQelBasicEdge
{
public:
  // Both nodes are required.
  VyrQelBasicEdge(VyrQelBasicNode* node1, VyrQelBasicNode* node2);
  virtual ~VyrQelBasicEdge() = default;

  // The nearest edge of the list that shares no end with this one, its distance and which end of
  // this edge is nearest.
  void GetClosestEdge(int count, VyrQelBasicEdge** edges, VyrQelBasicEdge*& closest, double& distance,
                      int& end);

  VyrQelBasicNode* GetNode1() const { return _node1; }
  VyrQelBasicNode* GetNode2() const { return _node2; }
  float* GetBox() { return _box; }
  int GetStamp() const { return _stamp; }
  void SetStamp(int stamp) { _stamp = stamp; }

private:
  VyrQelBasicNode* _node1;
  VyrQelBasicNode* _node2;
  float _box[6];
  int _stamp = 0;
};
