// A recognised design feature of a topology (a bead, a dart, a 3D hole, a fillet loop, a rib
// fillet...): its faces split into a base skin (along the outline) and a summit skin (what the
// outline encloses), characteristic points on the support, up to four characteristic vertex tags,
// the tag of the domain that meshing builds for it, and the context and type words that the
// recognisers use for bookkeeping.
//
// Every feature belongs to the feature manager of its topology, which alone creates it
// (`VyrQelTopFeatureManager::CreateFeature`) and keeps it in the chain of its type, newest first.
// A deleted feature unlinks itself from that chain. Features are not reference counted.
//
// A concrete class answers its type from `GetFeatureType`, calls its own `Remove` from its
// destructor, and registers itself with `VYR_QEL_TOP_FEATURE_CLASS` in its source.
#pragma once

#include "VyrQelList.h"
#include "VyrResult.h"

#include <cstdint>
#include <memory>

class VyrIQelRule;
class VyrQelListOfTopologicalObject;
class VyrQelPointOnSupport;
class VyrQelTopFace;
class VyrQelTopFeatureManager;
class VyrQelTopManagerAlgorithms;
class VyrQelTopSkin;
class VyrQelTopWire;
enum VyrQelGeometricFeatureShape : int;

// One bit per feature type; streams, rules and the conflict solving are written in these values.
// 0x20 and 0x200 are not types. They are not the bits of the recognition request
// (`VyrQelTopFeatureRequest`).
enum VyrQelTopFeatureType : std::uint32_t
{
  VyrQelTopFeatureTypeWork = 0x1,
  VyrQelTopFeatureTypeBead = 0x2,
  VyrQelTopFeatureTypeHalfBead = 0x4,
  VyrQelTopFeatureTypeInternalContour = 0x8,
  VyrQelTopFeatureTypeFilletLoop = 0x10,
  VyrQelTopFeatureTypeRevolute = 0x40,
  VyrQelTopFeatureType3DHole = 0x80,
  VyrQelTopFeatureTypeHybridRevolute = 0x100,
  VyrQelTopFeatureTypeLogo = 0x400,
  VyrQelTopFeatureTypeFlange = 0x800,
  VyrQelTopFeatureTypeFlangeHole = 0x1000,
  VyrQelTopFeatureTypeDart = 0x2000,
  VyrQelTopFeatureTypeFilletTriTgt = 0x4000,
  VyrQelTopFeatureTypeFilletBiTgt = 0x8000,
  VyrQelTopFeatureTypeFilletToRemove = 0x10000,
};

class VyrQelTopFeature
{
public:
  // The characteristic vertex tags a feature can hold.
  static constexpr int kMaxVertexTags = 4;

  // Links the new feature in front of head (the current head of its type's chain). Only the
  // manager's CreateFeature constructs features.
  VyrQelTopFeature(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head, std::uint32_t key);
  // Clears the links and frees the point list's storage; the concrete class's destructor has
  // already removed the feature.
  virtual ~VyrQelTopFeature();
  VyrQelTopFeature(const VyrQelTopFeature&) = delete;
  VyrQelTopFeature& operator=(const VyrQelTopFeature&) = delete;

  // Virtual operations, in slot order after the destructor.
  // Creates the two empty skins. E_UNEXPECTED without manager, E_FAIL when the manager has no
  // algorithm layer.
  virtual HRESULT Initialize();
  // Unlinks the feature from its chain, deletes its points and skins and forgets the manager;
  // nothing for a feature already removed. The count of its type is the manager's business.
  virtual void Remove();
  virtual VyrQelTopFeatureType GetFeatureType() const = 0;
  // Null in the base; the work feature's own list.
  virtual VyrQelListOfTopologicalObject* GetListOfBoundingEdges() const;
  // Print channel: the faces of both skins and the number of points.
  virtual void Dump() const;
  // Null in every class.
  virtual VyrQelListOfTopologicalObject* GetInternalEdges() const;
  // Three (minimum, maximum) pairs; nothing in the base.
  virtual void SetDimensions(const double* a, const double* b, const double* c);
  // The base answers -1.0 for all six values.
  virtual void GetDimensions(double* a, double* b, double* c) const;
  // The base finds no vertex (count 0, S_OK).
  virtual HRESULT LocateVertices(int& count, double* coordinates);
  // The rules of the mesh part's rule set that mesh or suppress this kind of feature; the base
  // empties the list (S_OK).
  virtual HRESULT GetRules(VyrQelList<VyrIQelRule>& rules);
  // Whether the feature lies in the scope of one of the rules; 0 in the base.
  virtual int IsInScope(VyrQelList<VyrIQelRule> rules);

  VyrQelTopFeatureManager* GetFeatureManager() const { return _Manager; }
  VyrQelTopSkin* GetBaseSkin() const { return _BaseSkin.get(); }
  VyrQelTopSkin* GetSummitSkin() const { return _SummitSkin.get(); }
  // Copy the skin's faces into the feature's own skin; nothing when that skin does not exist.
  void SetBaseSkin(const VyrQelTopSkin* skin);
  void SetSummitSkin(const VyrQelTopSkin* skin);
  // Deletes the base skin, but only while a summit skin exists.
  void RemoveBaseSkin();
  void RemoveSummitSkin();

  // The chain of the type: next leads to older features, previous to newer ones.
  VyrQelTopFeature* GetNext() const { return _Next; }
  VyrQelTopFeature* GetPrev() const { return _Prev; }
  void SetNext(VyrQelTopFeature* feature) { _Next = feature; }
  void SetPrev(VyrQelTopFeature* feature) { _Prev = feature; }

  // The feature's key: the manager's key counter at its creation (1, 2, ... over all types).
  std::uint32_t GetTag() const { return _Key; }
  std::uint32_t GetTagDomain() const { return _DomainTag; }
  void SetTagDomain(std::uint32_t tag) { _DomainTag = tag; }

  // Characteristic vertex tags: set the number first, then the tags. Both refuse a number outside
  // 0 .. kMaxVertexTags with E_INVALIDARG and change nothing.
  int GetNbVertices() const { return _NbVertices; }
  HRESULT SetNbVertices(int count);
  const std::uint32_t* GetTagVertices() const { return _VertexTags; }
  HRESULT SetTagVertices(const std::uint32_t* tags);

  // Context and type words: ORs of the recognisers' flags. IsContext and IsType answer the AND.
  std::uint32_t GetContext() const { return _Context; }
  void AddContext(std::uint32_t bits) { _Context |= bits; }
  std::uint32_t IsContext(std::uint32_t bits) const { return _Context & bits; }
  void AddType(std::uint32_t bits) { _Types |= bits; }
  std::uint32_t IsType(std::uint32_t bits) const { return _Types & bits; }

  // Points on the support, owned by the feature. GetPoints copies the pointers (the feature keeps
  // them); SetPoints deletes the points held and takes over the given ones.
  int GetNbPoints() const { return _Points.Size(); }
  HRESULT GetPoints(VyrQelList<VyrQelPointOnSupport>& points) const;
  HRESULT SetPoints(VyrQelList<VyrQelPointOnSupport>& points);
  // Copies the other's skins (into the skins this feature has) and clones its points.
  void CopyData(const VyrQelTopFeature* other);

  // Appends the base skin's faces, then the summit skin's, with the skin's own add rule.
  // E_INVALIDARG for a null skin.
  HRESULT GetAllFaces(VyrQelTopSkin* skin) const;
  // The external contour of the base skin, else of the summit skin; null without skins.
  VyrQelTopWire* GetExternalContour() const;
  // The smallest face tag of both skins; 0xFFFFFFFF without face.
  std::uint32_t GetMinFaceTag() const;
  int IsIn(const VyrQelTopFace* face) const;
  // -1 without summit face, 1 when a summit face was made by the fillet partitioning or on a hole
  // contour, else 0.
  int IsSummitSkinCreatedOnHole() const;

  // Sets (1) or clears (0) the locked flag of the current boundary edges.
  HRESULT LockUnlock(int lock);
  // Activates the whole boundary, through the modifier, once more than ratio of its tessellated
  // length is active. E_FAIL for a negative ratio.
  HRESULT ActivateBoundaries(double ratio);

  // Marking with the manager's feature key (reserve it first through the manager).
  void SetCurrentKey();
  bool HasCurrentKey() const;
  void SetNotCurrentKey();

  // Length, width and height ranges of a bead, half-bead or dart skin (shapes 3 and 12); each
  // pair is (minimum, maximum), (-DBL_MAX, DBL_MAX) where not reached.
  static HRESULT ComputeDimensions(VyrQelTopManagerAlgorithms* algorithms, VyrQelGeometricFeatureShape shape,
                                   VyrQelTopSkin* skin, VyrQelList<VyrQelPointOnSupport> points, double a[2],
                                   double b[2], double c[2]);

protected:
  // The point list and the skins, for the classes that build their own.
  VyrQelList<VyrQelPointOnSupport>& Points() { return _Points; }
  void DeletePoints();
  // The base skin, made empty on the manager's algorithm layer when the feature has none; null
  // without manager or algorithm layer.
  VyrQelTopSkin* MakeBaseSkin();

private:
  VyrQelList<VyrQelPointOnSupport> _Points;  // owned points
  VyrQelTopFeatureManager* _Manager = nullptr;
  std::unique_ptr<VyrQelTopSkin> _BaseSkin;
  std::unique_ptr<VyrQelTopSkin> _SummitSkin;
  VyrQelTopFeature* _Next = nullptr;
  VyrQelTopFeature* _Prev = nullptr;
  std::int32_t _NbVertices = 0;
  std::uint32_t _VertexTags[kMaxVertexTags] = {};
  std::uint32_t _DomainTag = 0;
  std::uint32_t _Context = 0;
  std::uint32_t _Types = 0;
  std::uint32_t _Key = 0;
  std::uint32_t _KeyStamp = 0;
};

// In a feature class's source: lets the manager create features of the class for its type.
#define VYR_QEL_TOP_FEATURE_CLASS(Class, Type)                                                              \
  [[maybe_unused]] static const bool Class##Registered = VyrQelTopFeatureManager::RegisterFeatureClass(     \
      Type, [](VyrQelTopFeatureManager* manager, VyrQelTopFeature* head, std::uint32_t key) -> VyrQelTopFeature* { \
        return new Class(manager, head, key);                                                                 \
      })
