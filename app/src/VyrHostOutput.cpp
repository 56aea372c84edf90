#include "VyrHostOutput.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathTransformation.h"
#include "VyrQelElement.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace
{
// The quadratic wedge and hexahedron of VTK list the mid-side nodes of the first face's edges, then
// of the opposite face's, then of the edges across; the mesh model lists those across before the
// opposite face's. The model's node at each VTK position:
constexpr int kQuadraticWedgeOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 9, 10, 11};
constexpr int kQuadraticHexahedronOrder[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                             10, 11, 16, 17, 18, 19, 12, 13, 14, 15};

// The VTK cell type of each connectivity, and where VTK's node order differs from the mesh model's,
// the model's node at each VTK position. Elsewhere both order the corners and then the mid-side
// nodes in the order of the edges, and in both a positive element has its first face turned
// towards the rest. For the wedge that is the order of VTK's own parametric corners (first triangle
// towards the second), which readers that take VTK wedges into the common prism order expect.
constexpr VyrHostVtkCell kCellTypes[] = {
    {"BAR", 3, {}},  {"BAR3", 21, {}},
    {"TR3", 5, {}},  {"TR6", 22, {}},
    {"QD4", 9, {}},  {"QD8", 23, {}},
    {"TE4", 10, {}}, {"TE10", 24, {}},
    {"PY5", 14, {}}, {"PY13", 27, {}},
    {"WE6", 13, {}}, {"WE15", 26, kQuadraticWedgeOrder},
    {"HE8", 12, {}}, {"HE20", 25, kQuadraticHexahedronOrder},
};

const VyrHostVtkCell* FindCellType(const VyrIQelConnectivity* connectivity)
{
  return connectivity ? VyrHostFindVtkCell(connectivity->GetName()) : nullptr;
}

int VtkType(const VyrIQelConnectivity* connectivity)
{
  const VyrHostVtkCell* type = FindCellType(connectivity);
  return type ? type->vtk : 0;
}

// The element's node at VTK position i, the element's cell type being `type`.
const VyrQelNode* VtkNode(const VyrQelElement* element, const VyrHostVtkCell* type, int i)
{
  const bool reordered = type && static_cast<int>(type->order.size()) == element->GetNumberOfNodes();
  return element->GetNode(reordered ? type->order[static_cast<std::size_t>(i)] : i);
}

// The text of the grid, handed to the stream in large pieces: a call to the stream for each number
// costs more than the number's digits. Numbers are written as the stream writes them by default.
class GridText
{
public:
  explicit GridText(std::ostream& out) : _out(out) { _text.reserve(kPiece + kLongestLine); }
  ~GridText() { Flush(); }
  GridText(const GridText&) = delete;
  GridText& operator=(const GridText&) = delete;

  GridText& Text(std::string_view text)
  {
    _text.append(text);
    return *this;
  }

  GridText& Char(char c)
  {
    _text.push_back(c);
    return *this;
  }

  GridText& Integer(long value)
  {
    char digits[24];
    _text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    return *this;
  }

  // Each coordinate as "%.17g" writes it, by the same rule, without the format's parsing.
  GridText& Real(double value)
  {
    char digits[32];
    _text.append(digits, std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 17).ptr);
    return *this;
  }

  // Ends a line, and passes the text on once it has grown to a piece.
  void EndLine()
  {
    _text.push_back('\n');
    if (_text.size() >= kPiece)
      Flush();
  }

  void Flush()
  {
    _out.write(_text.data(), static_cast<std::streamsize>(_text.size()));
    _text.clear();
  }

private:
  static constexpr std::size_t kPiece = 1 << 16;
  static constexpr std::size_t kLongestLine = 1024;  // twenty nodes of twenty digits each, and more

  std::ostream& _out;
  std::string _text;
};

// The path of the output being written, for the signal handler (a fixed buffer it may read).
char gPending[4096] = {};

void SetPending(const std::string& path)
{
  if (path.size() < sizeof gPending)
    std::memcpy(gPending, path.c_str(), path.size() + 1);
  else
    gPending[0] = '\0';
}

std::string Folder(const std::string& path)
{
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}
}  // namespace

const VyrHostVtkCell* VyrHostFindVtkCell(std::string_view connectivity)
{
  for (const VyrHostVtkCell& type : kCellTypes)
    if (type.connectivity == connectivity)
      return &type;
  return nullptr;
}

const VyrHostVtkCell* VyrHostFindVtkCell(int vtk)
{
  for (const VyrHostVtkCell& type : kCellTypes)
    if (type.vtk == vtk)
      return &type;
  return nullptr;
}

HRESULT VyrHostWriteVtu(VyrIQelMeshPart* part, std::ostream& out, std::string& message, int minimumDimension,
                        std::span<const VyrHostCellArray> arrays, VyrIQelMeshPart* second)
{
  const VyrHostPlacedPart placed[] = {{part, nullptr}, {second, nullptr, true}};
  return VyrHostWriteVtu(std::span(placed, second ? 2 : 1), out, message, minimumDimension, arrays);
}

HRESULT VyrHostWriteVtu(std::span<const VyrHostPlacedPart> parts, std::ostream& out, std::string& message,
                        int minimumDimension, std::span<const VyrHostCellArray> arrays)
{
  if (parts.empty())
    return E_INVALIDARG;
  for (const VyrHostPlacedPart& placed : parts)
    if (!placed.part)
      return E_INVALIDARG;

  // Nodes are numbered in the order in which the cells first list them, in VTK's order.
  std::unordered_map<const VyrQelNode*, long> numbers;
  std::vector<const VyrQelNode*> nodes;
  std::vector<const VyrMathTransformation*> placements;  // of each node
  std::vector<VyrQelElement*> elements;
  for (const VyrHostPlacedPart& placed : parts)
  {
    for (VyrQelElement* element : VyrQelMeshPartElementIter(placed.part))
    {
      if (!placed.everyDimension && element->GetConnectivity() &&
          element->GetConnectivity()->GetDimension() < minimumDimension)
        continue;
      if (!VtkType(element->GetConnectivity()))
      {
        message = "an element of type " +
                  std::string(element->GetConnectivity() ? element->GetConnectivity()->GetName() : "(none)") +
                  " has no VTK cell type";
        return E_FAIL;
      }
      elements.push_back(element);
      const VyrHostVtkCell* type = FindCellType(element->GetConnectivity());
      for (int i = 0; i < element->GetNumberOfNodes(); ++i)
      {
        const VyrQelNode* node = VtkNode(element, type, i);
        if (numbers.emplace(node, static_cast<long>(nodes.size())).second)
        {
          nodes.push_back(node);
          placements.push_back(placed.placement);
        }
      }
    }
  }

  // The text is handed on whole before the stream's state is read.
  {
    GridText text(out);
    text.Text("<?xml version=\"1.0\"?>\n"
              "<VTKFile type=\"UnstructuredGrid\" version=\"1.0\" byte_order=\"LittleEndian\" header_type=\"UInt64\">\n"
              "  <UnstructuredGrid>\n"
              "    <Piece NumberOfPoints=\"")
        .Integer(static_cast<long>(nodes.size()))
        .Text("\" NumberOfCells=\"")
        .Integer(static_cast<long>(elements.size()))
        .Text("\">\n      <Points>\n        <DataArray type=\"Float64\" NumberOfComponents=\"3\" format=\"ascii\">");
    text.EndLine();
    for (std::size_t n = 0; n < nodes.size(); ++n)
    {
      double xyz[3];
      nodes[n]->GetCoordinates(xyz);
      if (placements[n])
        placements[n]->ApplyToPoint(xyz, xyz);
      text.Text("          ").Real(xyz[0]).Char(' ').Real(xyz[1]).Char(' ').Real(xyz[2]).EndLine();
    }
    text.Text("        </DataArray>\n      </Points>\n      <Cells>\n"
              "        <DataArray type=\"Int64\" Name=\"connectivity\" format=\"ascii\">");
    text.EndLine();
    for (const VyrQelElement* element : elements)
    {
      const VyrHostVtkCell* type = FindCellType(element->GetConnectivity());
      text.Text("         ");
      for (int i = 0; i < element->GetNumberOfNodes(); ++i)
        text.Char(' ').Integer(numbers[VtkNode(element, type, i)]);
      text.EndLine();
    }
    text.Text("        </DataArray>\n        <DataArray type=\"Int64\" Name=\"offsets\" format=\"ascii\">");
    text.EndLine();
    long offset = 0;
    for (const VyrQelElement* element : elements)
      text.Text("          ").Integer(offset += element->GetNumberOfNodes()).EndLine();
    text.Text("        </DataArray>\n        <DataArray type=\"UInt8\" Name=\"types\" format=\"ascii\">");
    text.EndLine();
    for (const VyrQelElement* element : elements)
      text.Text("          ").Integer(VtkType(element->GetConnectivity())).EndLine();
    text.Text("        </DataArray>\n      </Cells>\n      <CellData>\n"
              "        <DataArray type=\"Int32\" Name=\"domain\" format=\"ascii\">");
    text.EndLine();
    for (const VyrQelElement* element : elements)
      text.Text("          ").Integer(element->GetMeshDomain() ? element->GetMeshDomain()->GetTag() : 0).EndLine();
    text.Text("        </DataArray>\n        <DataArray type=\"Int32\" Name=\"quality\" format=\"ascii\">");
    text.EndLine();
    for (const VyrQelElement* element : elements)
      text.Text("          ").Integer(element->GetQuality()).EndLine();
    for (const VyrHostCellArray& array : arrays)
    {
      text.Text("        </DataArray>\n        <DataArray type=\"Int32\" Name=\"")
          .Text(array.name)
          .Text("\" format=\"ascii\">");
      text.EndLine();
      for (const VyrQelElement* element : elements)
      {
        const auto found = array.values.find(element);
        text.Text("          ").Integer(found == array.values.end() ? array.fallback : found->second).EndLine();
      }
    }
    text.Text("        </DataArray>\n      </CellData>\n    </Piece>\n  </UnstructuredGrid>\n</VTKFile>");
    text.EndLine();
  }
  return out ? S_OK : E_FAIL;
}

VyrHostOutput::~VyrHostOutput()
{
  Discard();
}

HRESULT VyrHostOutput::Open(const std::string& path, std::string& message)
{
  Discard();
  if (path.empty() || path.back() == '/')
  {
    message = "the output \"" + path + "\" is not a file name";
    return E_FAIL;
  }
  // A temporary file of the folder, named after the output, that no one else has.
  std::string pattern = Folder(path) + "/." + path.substr(path.rfind('/') + 1) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0)
  {
    message = "the output \"" + path + "\" cannot be written: " + std::strerror(errno);
    return E_FAIL;
  }
  close(descriptor);
  _path = path;
  _temporary = name.data();
  SetPending(_temporary);
  return S_OK;
}

HRESULT VyrHostOutput::Commit(VyrIQelMeshPart* part, std::string& message, int minimumDimension,
                              std::span<const VyrHostCellArray> arrays, VyrIQelMeshPart* second)
{
  const VyrHostPlacedPart placed[] = {{part, nullptr}, {second, nullptr, true}};
  return Commit(std::span(placed, second ? 2 : 1), message, minimumDimension, arrays);
}

HRESULT VyrHostOutput::Commit(std::span<const VyrHostPlacedPart> parts, std::string& message, int minimumDimension,
                              std::span<const VyrHostCellArray> arrays)
{
  if (_temporary.empty())
    return E_UNEXPECTED;
  {
    std::ofstream out(_temporary, std::ios::binary | std::ios::trunc);
    if (FAILED(VyrHostWriteVtu(parts, out, message, minimumDimension, arrays)))
    {
      Discard();
      return E_FAIL;
    }
    out.flush();
    if (!out)
    {
      message = "the output \"" + _path + "\" could not be written completely";
      Discard();
      return E_FAIL;
    }
  }
  // The file gets the usual permissions of a new file, not those of a private temporary one.
  const mode_t mask = umask(0);
  umask(mask);
  chmod(_temporary.c_str(), 0666 & ~mask);
  if (std::rename(_temporary.c_str(), _path.c_str()) != 0)
  {
    message = "the output \"" + _path + "\" cannot be replaced: " + std::strerror(errno);
    Discard();
    return E_FAIL;
  }
  _temporary.clear();
  SetPending({});
  return S_OK;
}

void VyrHostOutput::Discard()
{
  if (!_temporary.empty())
    std::remove(_temporary.c_str());
  _temporary.clear();
  SetPending({});
}

const char* VyrHostOutput::PendingTemporary()
{
  return gPending;
}
