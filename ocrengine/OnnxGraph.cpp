#include "ocrengine/OnnxGraph.h"

#include "ocrengine/HalfWeights.h"
#include "ocrengine/ProtoReader.h"

#include <cstring>

namespace {

// Field numbers of onnx.proto.
namespace Model { constexpr uint64_t kGraph = 7, kOpset = 8, kFunctions = 25, kTrainingInfo = 20; }
namespace Opset { constexpr uint64_t kDomain = 1, kVersion = 2; }
namespace Graph { constexpr uint64_t kNode = 1, kInitializer = 5, kInput = 11, kOutput = 12, kSparse = 15; }
namespace Node { constexpr uint64_t kInput = 1, kOutput = 2, kOpType = 4, kAttribute = 5, kDomain = 7; }
namespace Attr { constexpr uint64_t kName = 1, kFloat = 2, kInt = 3, kString = 4, kInts = 8, kType = 20, kDoc = 13; }
namespace Tensor {
constexpr uint64_t kDims = 1, kDataType = 2, kFloatData = 4, kInt32Data = 5, kName = 8, kRawData = 9, kDoc = 12,
                   kLocation = 14;
}
namespace ValueInfo { constexpr uint64_t kName = 1; }
constexpr uint64_t kFloat = 1, kFloat16 = 10;
constexpr int64_t kMaxDims = 8, kMaxElements = int64_t(1) << 26;  // as ConvNet runs

struct Field {
    uint64_t number = 0;
    int wire = 0;
    std::string_view bytes;  // the payload of a length-delimited field, the encoding otherwise
};

bool nextField(ProtoReader& r, Field& f)
{
    const uint64_t key = r.varint();
    f.number = key >> 3;
    f.wire = int(key & 7);
    f.bytes = r.value(f.wire);
    return r.ok;
}

uint64_t varintOf(std::string_view bytes)
{
    ProtoReader r(bytes);
    return r.varint();
}

// A repeated varint field, packed or one value per field.
bool appendVarints(const Field& f, std::vector<int64_t>& out)
{
    ProtoReader r(f.bytes);
    if (f.wire == kVarint) {
        out.push_back(int64_t(r.varint()));
        return r.ok;
    }
    if (f.wire != kBytes)
        return false;
    while (r.more())
        out.push_back(int64_t(r.varint()));
    return r.ok;
}

bool isStandardDomain(std::string_view domain) { return domain.empty() || domain == "ai.onnx"; }

bool readTensor(std::string_view bytes, std::string& name, OnnxTensor& t)
{
    ProtoReader r(bytes);
    uint64_t type = 0;
    std::string_view raw, floats;
    std::vector<int64_t> halves;
    Field f;
    while (r.more() && nextField(r, f)) {
        switch (f.number) {
        case Tensor::kDims: if (!appendVarints(f, t.dims)) return false; break;
        case Tensor::kDataType: type = varintOf(f.bytes); break;
        case Tensor::kName: name = std::string(f.bytes); break;
        case Tensor::kRawData: raw = f.bytes; break;
        case Tensor::kFloatData:
            if (f.wire != kBytes && f.wire != kFixed32)
                return false;
            floats = f.bytes;
            break;
        case Tensor::kInt32Data: if (!appendVarints(f, halves)) return false; break;
        case Tensor::kDoc: break;
        case Tensor::kLocation: if (varintOf(f.bytes) != 0) return false; break;  // external data
        default: return false;
        }
    }
    if (!r.ok || t.dims.size() > size_t(kMaxDims))
        return false;
    int64_t count = 1;
    for (int64_t d : t.dims) {
        if (d < 0 || d > kMaxElements)
            return false;
        count *= d;
        if (count > kMaxElements)
            return false;
    }
    // The data must fill the shape exactly; checked before anything is allocated.
    if (type == kFloat) {
        const std::string_view data = raw.empty() ? floats : raw;
        if (data.size() != size_t(count) * 4)
            return false;
        t.values.resize(size_t(count));
        if (count > 0)  // an empty tensor's data may be a null pointer
            std::memcpy(t.values.data(), data.data(), data.size());
        return true;
    }
    if (type != kFloat16)
        return false;
    if (raw.empty()) {  // half values stored one per int32
        if (halves.size() != size_t(count))
            return false;
        for (int64_t h : halves)
            t.values.push_back(halfToFloat(static_cast<unsigned short>(h)));
        return true;
    }
    if (raw.size() != size_t(count) * 2)
        return false;
    t.values.resize(size_t(count));
    for (size_t i = 0; i < size_t(count); ++i) {
        unsigned short h = 0;
        std::memcpy(&h, raw.data() + 2 * i, 2);
        t.values[i] = halfToFloat(h);
    }
    return true;
}

bool readAttribute(std::string_view bytes, OnnxAttribute& a)
{
    ProtoReader r(bytes);
    Field f;
    while (r.more() && nextField(r, f)) {
        switch (f.number) {
        case Attr::kName: a.name = std::string(f.bytes); break;
        case Attr::kFloat:
            if (f.wire != kFixed32)
                return false;
            std::memcpy(&a.f, f.bytes.data(), 4);
            break;
        case Attr::kInt: a.i = int64_t(varintOf(f.bytes)); break;
        case Attr::kString: a.s = std::string(f.bytes); break;
        case Attr::kInts: if (!appendVarints(f, a.ints)) return false; break;
        case Attr::kType: case Attr::kDoc: break;
        default: return false;  // tensors, graphs, float lists: no operator here takes them
        }
    }
    return r.ok && !a.name.empty();
}

bool readNode(std::string_view bytes, OnnxNode& n)
{
    ProtoReader r(bytes);
    Field f;
    while (r.more() && nextField(r, f)) {
        switch (f.number) {
        case Node::kInput: n.inputs.emplace_back(f.bytes); break;
        case Node::kOutput: n.outputs.emplace_back(f.bytes); break;
        case Node::kOpType: n.op = std::string(f.bytes); break;
        case Node::kDomain: if (!isStandardDomain(f.bytes)) return false; break;
        case Node::kAttribute:
            n.attributes.emplace_back();
            if (f.wire != kBytes || !readAttribute(f.bytes, n.attributes.back()))
                return false;
            break;
        default: break;  // name, documentation
        }
    }
    return r.ok && !n.op.empty();
}

bool readValueName(std::string_view bytes, std::string& name)
{
    ProtoReader r(bytes);
    Field f;
    while (r.more() && nextField(r, f))
        if (f.number == ValueInfo::kName)
            name = std::string(f.bytes);
    return r.ok && !name.empty();
}

bool readGraph(std::string_view bytes, OnnxGraph& g)
{
    ProtoReader r(bytes);
    Field f;
    std::vector<std::string> inputs;
    while (r.more() && nextField(r, f)) {
        if (f.number != Graph::kSparse && f.wire != kBytes)
            continue;  // name and documentation are bytes too; anything else is not ours to read
        switch (f.number) {
        case Graph::kNode:
            g.nodes.emplace_back();
            if (!readNode(f.bytes, g.nodes.back()))
                return false;
            break;
        case Graph::kInitializer: {
            std::string name;
            OnnxTensor t;
            if (!readTensor(f.bytes, name, t) || name.empty())
                return false;
            g.constants[name] = std::move(t);
            break;
        }
        case Graph::kInput:
        case Graph::kOutput: {
            std::string name;
            if (!readValueName(f.bytes, name))
                return false;
            (f.number == Graph::kInput ? inputs : g.outputs).push_back(name);
            break;
        }
        case Graph::kSparse: return false;
        default: break;
        }
    }
    for (std::string& name : inputs)
        if (!g.constants.count(name))
            g.inputs.push_back(std::move(name));
    return r.ok;
}

bool readOpset(std::string_view bytes, OnnxGraph& g)
{
    ProtoReader r(bytes);
    Field f;
    std::string_view domain;
    int64_t version = 0;
    while (r.more() && nextField(r, f)) {
        if (f.number == Opset::kDomain)
            domain = f.bytes;
        else if (f.number == Opset::kVersion)
            version = int64_t(varintOf(f.bytes));
    }
    if (r.ok && isStandardDomain(domain))
        g.opset = version;
    return r.ok;
}

}  // namespace

bool readOnnxGraph(std::string_view bytes, OnnxGraph& graph)
{
    graph = OnnxGraph();
    ProtoReader r(bytes);
    Field f;
    bool haveGraph = false;
    while (r.more() && nextField(r, f)) {
        switch (f.number) {
        case Model::kGraph:
            if (f.wire != kBytes || haveGraph || !readGraph(f.bytes, graph))
                return false;
            haveGraph = true;
            break;
        case Model::kOpset:
            if (f.wire != kBytes || !readOpset(f.bytes, graph))
                return false;
            break;
        case Model::kFunctions:
        case Model::kTrainingInfo: return false;
        default: break;
        }
    }
    return r.ok && haveGraph && graph.opset > 0 && !graph.nodes.empty();
}
