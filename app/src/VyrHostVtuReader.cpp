/*
 * Turns the text of an ascii VTK unstructured grid into a mesh part of a mesh manager. The text is
 * first cut into tags and arrays and checked as a whole: the counts of the piece are read first,
 * and points, cells and domains are then held against them. Only a grid that passes is built, with
 * nodes, domains and elements made in one pass over the cells. The builder therefore indexes the
 * arrays without checking them again. A refused grid leaves one line of explanation and a null
 * part.
 */
#include "VyrHostVtuReader.h"

#include "VyrHostOutput.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelNode.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace
{
// One <DataArray> of the grid: its attributes and the text of its values.
struct DataArray
{
  std::map<std::string, std::string> attributes;
  // A view into the text given to the reader, so that text must outlive the array.
  std::string_view values;
};

// The reading of one grid; every refusal leaves its line in `message`.
class VtuText
{
public:
  explicit VtuText(std::string_view text) : _text(text) {}

  // The order matters: Header sets the counts that the last three steps compare with, and the
  // sections must be cut out before their values are parsed. The first failure stops the chain, so
  // its message is the one kept.
  bool Read(std::string& message)
  {
    return Header(message) && Section("Points", _points, message) && Section("Cells", _cells, message) &&
           Section("CellData", _cellData, message, /*optional=*/true) && Points(message) && Cells(message) &&
           Domains(message);
  }

  // What the grid holds, once read.
  std::vector<double> coordinates;
  // Points are numbered from 0, cell after cell. Two triangles on four points may read 0 1 2 0 2
  // 3, with offsets 3 6: each offset is the end of its cell and the start of the next.
  std::vector<long long> connectivity;
  std::vector<long long> offsets;
  std::vector<const VyrHostVtkCell*> types;
  std::vector<long long> domains;

private:
  // The attributes of the tag that starts at `at` (just after its name), up to its '>'.
  static bool Attributes(std::string_view tag, std::map<std::string, std::string>& attributes)
  {
    std::size_t at = 0;
    while (true)
    {
      while (at < tag.size() && std::isspace(static_cast<unsigned char>(tag[at])))
        ++at;
      if (at >= tag.size())
        return true;
      // The value must follow the '=' at once in double quotes. A tag closed by "/>" is refused
      // too, because its last '/' has no '=' after it.
      const std::size_t equal = tag.find('=', at);
      if (equal == std::string_view::npos || equal + 1 >= tag.size() || tag[equal + 1] != '"')
        return false;
      const std::size_t close = tag.find('"', equal + 2);
      if (close == std::string_view::npos)
        return false;
      // For format="ascii" the '=' is at 6 and the closing quote at 13, so 13 - 6 - 2 = 5
      // characters are taken from 8. A repeated name keeps its last value.
      attributes[std::string(tag.substr(at, equal - at))] =
          std::string(tag.substr(equal + 2, close - equal - 2));
      at = close + 1;
    }
  }

  // The text of the tag named `name` from `from`, without '<', the name and '>'.
  bool FindTag(std::string_view within, const char* name, std::size_t& from, std::string_view& tag) const
  {
    const std::string open = std::string("<") + name;
    while (true)
    {
      const std::size_t at = within.find(open, from);
      if (at == std::string_view::npos)
        return false;
      const std::size_t after = at + open.size();
      // The character after the name must end it, otherwise a longer name that begins alike would
      // match; the search then goes on behind it.
      if (after < within.size() &&
          (within[after] == '>' || std::isspace(static_cast<unsigned char>(within[after]))))
      {
        const std::size_t close = within.find('>', after);
        if (close == std::string_view::npos)
          return false;
        tag = within.substr(after, close - after);
        // Leaves the caller just after the '>', where the content of the element starts and where
        // the next search can go on.
        from = close + 1;
        return true;
      }
      from = after;
    }
  }

  bool Header(std::string& message)
  {
    std::size_t from = 0;
    std::string_view tag;
    std::map<std::string, std::string> attributes;
    if (!FindTag(_text, "VTKFile", from, tag) || !Attributes(tag, attributes))
    {
      message = "it is not a VTK XML file: no <VTKFile> element";
      return false;
    }
    if (attributes["type"] != "UnstructuredGrid")
    {
      message = "it is a VTK file of type \"" + attributes["type"] + "\", not an UnstructuredGrid";
      return false;
    }
    // Without this, an attribute of <VTKFile> could stand in for one that <Piece> lacks.
    attributes.clear();
    if (!FindTag(_text, "Piece", from, tag) || !Attributes(tag, attributes))
    {
      message = "the grid has no <Piece>";
      return false;
    }
    // An attribute that is absent reads as an empty string, which Count refuses.
    if (!Count(attributes["NumberOfPoints"], _nbPoints) || !Count(attributes["NumberOfCells"], _nbCells))
    {
      message = "the <Piece> gives no whole NumberOfPoints and NumberOfCells";
      return false;
    }
    // A second piece is not what vyrqel writes.
    if (FindTag(_text, "Piece", from, tag))
    {
      message = "the grid has more than one <Piece>";
      return false;
    }
    if (_text.find("</VTKFile>") == std::string_view::npos)
    {
      message = "the file ends before </VTKFile>: it is cut short";
      return false;
    }
    return true;
  }

  static bool Count(const std::string& text, long long& count)
  {
    // The number must take up the whole text: "12" passes, while "", " 12", "12.5", "-1" and a
    // number too large for the type are refused.
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    return !text.empty() && error == std::errc() && stop == text.data() + text.size() && count >= 0;
  }

  // The arrays between <name> and </name>.
  bool Section(const char* name, std::vector<DataArray>& arrays, std::string& message, bool optional = false)
  {
    // The opening tag is matched with its '>', so it is found only when it carries no attributes.
    const std::string open = std::string("<") + name + ">";
    const std::string close = std::string("</") + name + ">";
    const std::size_t start = _text.find(open);
    const std::size_t end = start == std::string_view::npos ? start : _text.find(close, start);
    if (start == std::string_view::npos || end == std::string_view::npos)
    {
      // An optional section may be absent and leaves its list empty, but one that is opened and
      // not closed is still refused.
      if (optional && start == std::string_view::npos)
        return true;
      message = "the grid has no complete <" + std::string(name) + "> section";
      return false;
    }
    const std::string_view within = _text.substr(start + open.size(), end - start - open.size());
    std::size_t from = 0;
    std::string_view tag;
    while (FindTag(within, "DataArray", from, tag))
    {
      DataArray array;
      const std::size_t stop = within.find("</DataArray>", from);
      if (!Attributes(tag, array.attributes) || stop == std::string_view::npos)
      {
        message = "a DataArray of <" + std::string(name) + "> is garbled";
        return false;
      }
      if (array.attributes["format"] != "ascii")
      {
        message = "the DataArray \"" + Label(array) + "\" is in format \"" + array.attributes["format"] +
                  "\"; vyrqel writes and reads ascii";
        return false;
      }
      array.values = within.substr(from, stop - from);
      // Steps over the 12 characters of "</DataArray>".
      from = stop + 12;
      arrays.push_back(std::move(array));
    }
    return true;
  }

  // An array without a name is called "Points", which also keeps it from being taken for one of
  // the named cell arrays.
  static std::string Label(const DataArray& array)
  {
    const auto name = array.attributes.find("Name");
    return name == array.attributes.end() ? std::string("Points") : name->second;
  }

  // Whitespace-separated numbers; false with the message at the first that is not one.
  template <class T>
  static bool Values(const DataArray& array, std::vector<T>& values, std::string& message)
  {
    values.clear();
    const char* at = array.values.data();
    const char* end = at + array.values.size();
    while (true)
    {
      while (at < end && std::isspace(static_cast<unsigned char>(*at)))
        ++at;
      // Empty text is a success with no values, so callers must check the count themselves.
      if (at >= end)
        return true;
      T value{};
      const auto [stop, error] = std::from_chars(at, end, value);
      // A number must end at whitespace or at the end of the text. Read as whole numbers, "1.5"
      // stops at the '.' and is refused, and so is a value out of the range of T.
      if (error != std::errc() || (stop < end && !std::isspace(static_cast<unsigned char>(*stop))))
      {
        const char* word = at;
        while (at < end && !std::isspace(static_cast<unsigned char>(*at)))
          ++at;
        // Quotes at most 40 characters of the word and counts values from 1.
        message = "the DataArray \"" + Label(array) + "\" holds \"" + std::string(word, at).substr(0, 40) +
                  "\" at value " + std::to_string(values.size() + 1) + ", not a number";
        return false;
      }
      values.push_back(value);
      at = stop;
    }
  }

  // The first array of that name, or null. The pointer leads into the list, so the list must not
  // change while it is used.
  const DataArray* Named(const std::vector<DataArray>& arrays, const char* name) const
  {
    for (const DataArray& array : arrays)
      if (Label(array) == name)
        return &array;
    return nullptr;
  }

  bool Points(std::string& message)
  {
    if (_points.size() != 1 || _points[0].attributes["NumberOfComponents"] != "3")
    {
      message = "<Points> must hold one DataArray of three components";
      return false;
    }
    if (!Values(_points[0], coordinates, message))
      return false;
    if (static_cast<long long>(coordinates.size()) != 3 * _nbPoints)
    {
      message = "<Points> holds " + std::to_string(coordinates.size()) + " values for NumberOfPoints " +
                std::to_string(_nbPoints) + " (three each)";
      return false;
    }
    // The number parser accepts "nan" and "inf" as doubles, so they are refused here. Points are
    // counted from 0: value 7 belongs to point 7 / 3 = 2.
    for (std::size_t i = 0; i < coordinates.size(); ++i)
      if (!std::isfinite(coordinates[i]))
      {
        message = "point " + std::to_string(i / 3) + " has a coordinate that is not a finite number";
        return false;
      }
    return true;
  }

  bool Cells(std::string& message)
  {
    const DataArray* connectivityArray = Named(_cells, "connectivity");
    const DataArray* offsetArray = Named(_cells, "offsets");
    const DataArray* typeArray = Named(_cells, "types");
    if (!connectivityArray || !offsetArray || !typeArray)
    {
      message = "<Cells> must hold the DataArrays \"connectivity\", \"offsets\" and \"types\"";
      return false;
    }
    std::vector<long long> typeNumbers;
    if (!Values(*connectivityArray, connectivity, message) || !Values(*offsetArray, offsets, message) ||
        !Values(*typeArray, typeNumbers, message))
      return false;
    if (static_cast<long long>(offsets.size()) != _nbCells ||
        static_cast<long long>(typeNumbers.size()) != _nbCells)
    {
      message = "\"offsets\" and \"types\" hold " + std::to_string(offsets.size()) + " and " +
                std::to_string(typeNumbers.size()) + " values for NumberOfCells " + std::to_string(_nbCells);
      return false;
    }
    // The end of the cell before. As it starts at 0 and each end must be greater, negative and
    // repeated offsets are refused, and every index from start to end stays within the
    // connectivity.
    long long start = 0;
    for (long long c = 0; c < _nbCells; ++c)
    {
      const std::size_t k = static_cast<std::size_t>(c);
      const long long end = offsets[k];
      if (end > static_cast<long long>(connectivity.size()))
      {
        message = "\"offsets\": cell " + std::to_string(c) + " ends at " + std::to_string(end) +
                  ", past the " + std::to_string(connectivity.size()) + " values of \"connectivity\"";
        return false;
      }
      if (end <= start)
      {
        message = "\"offsets\": cell " + std::to_string(c) + " ends at " + std::to_string(end) +
                  ", not after the cell before it";
        return false;
      }
      const VyrHostVtkCell* type = VyrHostFindVtkCell(static_cast<int>(typeNumbers[k]));
      // The lookup sees the number cut to an int, so the range is tested on the full value:
      // 4294967301 could otherwise pass as 5.
      if (typeNumbers[k] < 0 || typeNumbers[k] > 255 || !type)
      {
        message = "\"types\": cell " + std::to_string(c) + " has VTK type " + std::to_string(typeNumbers[k]) +
                  ", which vyrqel does not write";
        return false;
      }
      const VyrIQelConnectivity* model =
          VyrQelConnectivityServices::GetConnectivity(std::string(type->connectivity).c_str());
      // The library's connectivity decides how many points a type has. With offsets 3 7 the second
      // cell has 7 - 3 = 4 points, which a three-node triangle does not match.
      if (!model || model->GetNumberOfNodes() != end - start)
      {
        message = "cell " + std::to_string(c) + " of VTK type " + std::to_string(type->vtk) + " has " +
                  std::to_string(end - start) + " points";
        return false;
      }
      for (long long i = start; i < end; ++i)
      {
        const long long point = connectivity[static_cast<std::size_t>(i)];
        if (point < 0 || point >= _nbPoints)
        {
          message = "\"connectivity\": cell " + std::to_string(c) + " names point " + std::to_string(point) +
                    ", not within 0 to NumberOfPoints - 1 = " + std::to_string(_nbPoints - 1);
          return false;
        }
      }
      types.push_back(type);
      start = end;
    }
    // Values left over after the last cell mean that offsets and connectivity do not belong
    // together.
    if (start != static_cast<long long>(connectivity.size()))
    {
      message = "\"connectivity\" holds " + std::to_string(connectivity.size()) + " values, the cells use " +
                std::to_string(start);
      return false;
    }
    return true;
  }

  bool Domains(std::string& message)
  {
    // Every cell array must hold one whole number per cell, even those that are then dropped; only
    // "domain" is kept, the last one if there are several.
    for (const DataArray& array : _cellData)
    {
      std::vector<long long> values;
      if (!Values(array, values, message))
        return false;
      if (static_cast<long long>(values.size()) != _nbCells)
      {
        message = "the cell array \"" + Label(array) + "\" holds " + std::to_string(values.size()) +
                  " values for NumberOfCells " + std::to_string(_nbCells);
        return false;
      }
      if (Label(array) == "domain")
        domains = std::move(values);
    }
    // Without a domain array all cells get the value 0 and so end up in a single domain.
    if (domains.empty())
      domains.assign(static_cast<std::size_t>(_nbCells), 0);
    return true;
  }

  std::string_view _text;
  long long _nbPoints = 0;
  long long _nbCells = 0;
  std::vector<DataArray> _points;
  std::vector<DataArray> _cells;
  std::vector<DataArray> _cellData;
};
}  // namespace

HRESULT VyrHostParseVtu(std::string_view text, VyrIQelMeshManager* manager, const std::string& name,
                        VyrIQelMeshPart*& part, std::string& message)
{
  // Set first, so that every early return leaves the caller a null part.
  part = nullptr;
  if (!manager || !manager->GetMesh())
    return E_INVALIDARG;
  // The whole text is checked before the manager is touched, so a refused grid leaves nothing to
  // undo.
  VtuText grid(text);
  if (!grid.Read(message))
    return E_FAIL;
  if (grid.types.empty())
  {
    message = "the grid has no cell";
    return E_FAIL;
  }

  // The highest dimension among the cells names the part: triangles together with tetrahedra give
  // "3D". The connectivities looked up here were found non-null while the cells were read.
  int dimension = 0;
  for (const VyrHostVtkCell* type : grid.types)
    dimension = std::max(
        dimension,
        VyrQelConnectivityServices::GetConnectivity(std::string(type->connectivity).c_str())->GetDimension());
  VYR_TRY(manager->CreateMeshPart(name, dimension == 3 ? "3D" : dimension == 1 ? "1D" : "2D", nullptr, part));
  VyrIQelMesh* mesh = manager->GetMesh();

  // The points that cells use, as nodes; a point no cell names is no node.
  std::vector<VyrQelNode*> nodes(grid.coordinates.size() / 3, nullptr);
  // One mesh domain for each distinct domain value, made when the first cell with that value comes
  // up.
  std::map<long long, VyrQelMeshDomain*> domains;
  HRESULT hr = S_OK;
  long long start = 0;
  for (std::size_t c = 0; c < grid.types.size() && SUCCEEDED(hr); ++c)
  {
    const VyrHostVtkCell* type = grid.types[c];
    const long long end = grid.offsets[c];
    VyrQelNode* cellNodes[VyrQelElement::kMaxNodes] = {};
    const int count = static_cast<int>(end - start);
    for (int i = 0; i < count && SUCCEEDED(hr); ++i)
    {
      const auto point = static_cast<std::size_t>(grid.connectivity[static_cast<std::size_t>(start + i)]);
      // A node is made at the first use of its point and shared by later cells, which keeps
      // neighbouring elements connected.
      if (!nodes[point])
        hr = mesh->CreateNode(part, &grid.coordinates[3 * point], nodes[point]);
      // When the type has an order for all its points, order[i] is the place in the element of the
      // i-th point of the file: with order[4] = 6 the fifth point goes to place 6. Otherwise the
      // file's order is kept.
      const bool reordered = static_cast<int>(type->order.size()) == count;
      cellNodes[reordered ? type->order[static_cast<std::size_t>(i)] : i] = nodes[point];
    }
    // A reference to the map's entry, so the domain made below is stored for the next cell with
    // the same value.
    VyrQelMeshDomain*& domain = domains[grid.domains[c]];
    if (SUCCEEDED(hr) && !domain)
      hr = mesh->CreateDomain(part, domain);
    VyrQelElement* element = nullptr;
    if (SUCCEEDED(hr))
      hr = mesh->CreateElement(
          domain, VyrQelConnectivityServices::GetConnectivity(std::string(type->connectivity).c_str()), count,
          cellNodes, element);
    start = end;
  }
  // Our references are given back on success and on failure alike; an entry is null when the loop
  // failed before its domain was made.
  for (auto& [value, domain] : domains)
    if (domain)
      domain->Release();
  if (FAILED(hr))
  {
    message = "the grid's cells cannot be made into elements";
    // The part is emptied while the manager still holds it, then removed, and our reference is
    // released last because both calls need the part.
    mesh->ClearMeshPart(part);
    manager->RemoveMeshPart(part);
    part->Release();
    part = nullptr;
    return E_FAIL;
  }
  return S_OK;
}

HRESULT VyrHostReadVtu(const std::string& path, VyrIQelMeshManager* manager, const std::string& name,
                       VyrIQelMeshPart*& part, std::string& message)
{
  part = nullptr;
  // Binary mode keeps the bytes as they are, without translating line ends.
  std::ifstream in(path, std::ios::binary);
  if (!in)
  {
    message = "it cannot be read";
    return E_FAIL;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // The temporary string lives until the call returns, which is long enough for the views that the
  // parser keeps into it.
  return VyrHostParseVtu(text.str(), manager, name, part, message);
}
