// Evaluation programs compiled to x86-64 machine code with xbyak: straight-line
// SSE2 with values held in xmm registers. Every operation is the instruction the
// interpreter's expression compiles to, with its operands in the same order (x86
// returns the first operand's NaN, so order decides NaN payloads), and library
// functions are called through the same pointers, so both give the same bits.
#include "math/functions/EvaluationMachineCode.h"

#ifndef VELK_FORMULA_MACHINE_CODE
#define VELK_FORMULA_MACHINE_CODE 0
#endif

#include <atomic>

#if VELK_FORMULA_MACHINE_CODE
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include <pthread.h>
#include <xbyak/xbyak.h>

#include "core/system/HeldLocks.h"
#include "math/functions/IFunction.h"
#endif

namespace Velk::Math::Detail {

namespace {
std::atomic<size_t> g_count{0};
} // namespace

size_t CMachineCode::Count() { return g_count.load(std::memory_order_relaxed); }

CMachineCode::CMachineCode(void* memory, size_t size, ProgramCode entry) : m_memory(memory), m_size(size), m_entry(entry)
{
    g_count.fetch_add(1, std::memory_order_relaxed);
}

#if VELK_FORMULA_MACHINE_CODE

namespace {

// The calls of the interpreter, compiled as it compiles them.
double CallPow(double a, double b) { return std::pow(a, b); }
double CallExp(double a) { return std::exp(a); }
double CallLog(double a) { return std::log(a); }
double CallSin(double a) { return std::sin(a); }
double CallCos(double a) { return std::cos(a); }
double CallTan(double a) { return std::tan(a); }
double CallNode0(const IConstant* node) { return node->Evaluate(); }
double CallNode1(const IFunction* node, double a) { return node->Evaluate(a); }
double CallNode2(const IBinaryFunction* node, double a, double b) { return node->Evaluate(a, b); }

struct CCannotWrite
{
};

// Temporaries live in xmm2..xmm13; x and y stay where they arrive (xmm0, xmm1);
// xmm14 and xmm15 are scratch. Temporaries beyond those and registers that a call
// would destroy live in the stack frame: one slot per xmm, then the overflow.
constexpr int kFirstTempXmm = 2;
constexpr int kLastTempXmm = 13;
constexpr int kSavedXmms = 14;

bool IsCall(uint32_t op)
{
    switch (op) {
    case kPow:
    case kCall2:
    case kNode2:
    case kExp:
    case kLog:
    case kSin:
    case kCos:
    case kTan:
    case kCall1:
    case kNode1:
    case kNode0: return true;
    default: return false;
    }
}

class CWriter : public Xbyak::CodeGenerator
{
public:
    CWriter(size_t capacity, uint8_t* buffer) : Xbyak::CodeGenerator(capacity, buffer) { setDefaultJmpNEAR(true); }

    void Write(const std::vector<CBuilt>& code, const std::vector<CMachineSlot>& slots,
               const std::vector<CMachineGuard>& guards)
    {
        m_slots = &slots;
        Assign(code, slots);
        m_targets.assign(code.size() + 1, false);
        for (const CBuilt& c : code) {
            if (c.op == kJumpIfZero || c.op == kJump) {
                if (c.d > code.size())
                    throw CCannotWrite();
                m_targets[c.d] = true;
            }
        }
        m_labels.resize(code.size() + 1);

        // Folded constants still as they were, else the program is stale.
        for (const CMachineGuard& guard : guards) {
            uint64_t bits;
            std::memcpy(&bits, &guard.value, sizeof bits);
            mov(rax, reinterpret_cast<uint64_t>(guard.place));
            mov(rax, qword[rax]);
            mov(rdx, bits);
            cmp(rax, rdx);
            jne(m_stale);
        }
        if (m_frame > 0)
            sub(rsp, m_frame);
        for (size_t k = 0; k < code.size(); ++k) {
            if (m_targets[k])
                L(m_labels[k]);
            Instruction(code, k);
        }
        if (m_targets[code.size()])
            L(m_labels[code.size()]);
        L(m_stale);
        mov(eax, 1);
        ret();
        Pool();
    }

private:
    // Homes

    void Assign(const std::vector<CBuilt>& code, const std::vector<CMachineSlot>& slots)
    {
        m_home.assign(slots.size(), -1);
        m_lastRead.assign(slots.size(), -1);
        int nextXmm = kFirstTempXmm;
        int stackTemps = 0;
        bool calls = false;
        auto use = [&](uint32_t slot) {
            if (slot >= slots.size())
                throw CCannotWrite();
        };
        for (size_t k = 0; k < code.size(); ++k) {
            const CBuilt& c = code[k];
            uint32_t reads[2];
            const int count = RegistersRead(c, reads);
            for (int s = 0; s < count; ++s) {
                use(reads[s]);
                m_lastRead[reads[s]] = static_cast<int64_t>(k);
            }
            if (WritesRegister(c)) {
                use(c.d);
                // Only temporaries are written.
                if (slots[c.d].kind != CMachineSlot::kTemp)
                    throw CCannotWrite();
            }
            calls = calls || IsCall(c.op);
        }
        for (size_t s = 0; s < slots.size(); ++s) {
            switch (slots[s].kind) {
            case CMachineSlot::kX: m_home[s] = 0; break;
            case CMachineSlot::kY: m_home[s] = 1; break;
            case CMachineSlot::kTemp:
                if (nextXmm <= kLastTempXmm)
                    m_home[s] = nextXmm++;
                else
                    m_home[s] = kXmmCount + stackTemps++;
                break;
            case CMachineSlot::kLiteral: m_home[s] = kXmmCount + 0x10000 + Literal(slots[s].literal); break;
            default: break;
            }
        }
        if (calls || stackTemps > 0) {
            const int bytes = 8 * (kSavedXmms + stackTemps);
            // On entry rsp is 8 past a multiple of 16; calls need it at one.
            m_frame = bytes % 16 == 8 ? bytes : bytes + 8;
        }
    }

    static constexpr int kXmmCount = 16;

    int Literal(double value)
    {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        const auto found = m_literalIndex.find(bits);
        if (found != m_literalIndex.end())
            return found->second;
        const int index = static_cast<int>(m_literals.size());
        m_literals.push_back(bits);
        m_literalIndex.emplace(bits, index);
        return index;
    }

    bool InXmm(uint32_t slot) const { return m_home[slot] >= 0 && m_home[slot] < kXmmCount; }
    Xbyak::Xmm XmmOf(uint32_t slot) const { return Xbyak::Xmm(m_home[slot]); }

    // Masks and literals follow the code: three 16-byte masks, then 8-byte values.
    static constexpr int kOneMask = 0;
    static constexpr int kSignMask = 16;
    static constexpr int kMagnitudeMask = 32;
    static constexpr int kFirstLiteral = 48;

    Xbyak::Address PoolAt(int offset) { return ptr[rip + m_pool + offset]; }
    Xbyak::Address LiteralAt(double value) { return PoolAt(kFirstLiteral + 8 * Literal(value)); }

    // A slot not in an xmm register, as memory; a constant node's address goes into via.
    Xbyak::Address Memory(uint32_t slot, const Xbyak::Reg64& via)
    {
        const CMachineSlot& s = (*m_slots)[slot];
        if (s.kind == CMachineSlot::kInPlace) {
            mov(via, reinterpret_cast<uint64_t>(s.place));
            return qword[via];
        }
        const int home = m_home[slot];
        if (home >= kXmmCount + 0x10000)
            return PoolAt(kFirstLiteral + 8 * (home - kXmmCount - 0x10000));
        return qword[rsp + 8 * (kSavedXmms + home - kXmmCount)];
    }

    void Load(const Xbyak::Xmm& r, uint32_t slot)
    {
        if (InXmm(slot)) {
            if (XmmOf(slot).getIdx() != r.getIdx())
                movapd(r, XmmOf(slot));
        } else {
            movsd(r, Memory(slot, rax));
        }
    }

    void Store(uint32_t slot, const Xbyak::Xmm& r)
    {
        if (InXmm(slot)) {
            if (XmmOf(slot).getIdx() != r.getIdx())
                movapd(XmmOf(slot), r);
        } else {
            movsd(Memory(slot, rax), r);
        }
    }

    // Calls f with the slot as an xmm register or as memory.
    template <class F>
    void WithOperand(uint32_t slot, F f)
    {
        if (InXmm(slot)) {
            f(XmmOf(slot));
        } else {
            const Xbyak::Address m = Memory(slot, rdx);
            f(m);
        }
    }

    // Where d = a op b is computed: d's register unless that holds b, which a
    // two-operand instruction would overwrite before reading it.
    Xbyak::Xmm Target(uint32_t d, uint32_t a, uint32_t b)
    {
        if (InXmm(d) && (d != b || d == a))
            return XmmOf(d);
        return xmm14;
    }

    void Truth(const Xbyak::Xmm& r) { andpd(r, PoolAt(kOneMask)); }

    void Instruction(const std::vector<CBuilt>& code, size_t k)
    {
        const CBuilt& c = code[k];
        if (IsCall(c.op))
            return Call(c, k);
        switch (c.op) {
        case kAdd: return Arithmetic(c, [&](const Xbyak::Xmm& r, const Xbyak::Operand& b) { addsd(r, b); });
        case kSub: return Arithmetic(c, [&](const Xbyak::Xmm& r, const Xbyak::Operand& b) { subsd(r, b); });
        case kMul: return Arithmetic(c, [&](const Xbyak::Xmm& r, const Xbyak::Operand& b) { mulsd(r, b); });
        case kDiv: return Arithmetic(c, [&](const Xbyak::Xmm& r, const Xbyak::Operand& b) { divsd(r, b); });
        case kMin: return Arithmetic(c, [&](const Xbyak::Xmm& r, const Xbyak::Operand& b) { minsd(r, b); });
        case kMax: return Arithmetic(c, [&](const Xbyak::Xmm& r, const Xbyak::Operand& b) { maxsd(r, b); });
        case kAvg:
            return Arithmetic(c, [&](const Xbyak::Xmm& r, const Xbyak::Operand& b) {
                addsd(r, b);
                mulsd(r, LiteralAt(0.5));
            });
        case kEq: return Compare(c, 0);
        case kLt: return Compare(c, 1);
        case kLe: return Compare(c, 2);
        case kNe: return Compare(c, 4);
        case kGt:
        case kGe: {
            // a > b as b < a: false with a NaN either way.
            Load(xmm15, c.b);
            WithOperand(c.a, [&](const Xbyak::Operand& a) { cmpsd(xmm15, a, c.op == kGt ? 1 : 2); });
            Truth(xmm15);
            return Store(c.d, xmm15);
        }
        case kAnd:
        case kOr:
            // Each operand against zero: NaN counts as not zero.
            Load(xmm14, c.a);
            Load(xmm15, c.b);
            cmpsd(xmm14, LiteralAt(0.0), 4);
            cmpsd(xmm15, LiteralAt(0.0), 4);
            if (c.op == kAnd)
                andpd(xmm14, xmm15);
            else
                orpd(xmm14, xmm15);
            Truth(xmm14);
            return Store(c.d, xmm14);
        case kNeg: return Unary(c, [&](const Xbyak::Xmm& r) { xorpd(r, PoolAt(kSignMask)); });
        case kAbs: return Unary(c, [&](const Xbyak::Xmm& r) { andpd(r, PoolAt(kMagnitudeMask)); });
        case kNot:
            return Unary(c, [&](const Xbyak::Xmm& r) {
                cmpsd(r, LiteralAt(0.0), 0);
                Truth(r);
            });
        case kSquare: return Unary(c, [&](const Xbyak::Xmm& r) { mulsd(r, r); });
        case kSqrt:
            // x > 0 ? sqrt(x) : +0, which NaN and -0 take too.
            return Unary(c, [&](const Xbyak::Xmm& r) {
                Xbyak::Label positive;
                Xbyak::Label done;
                ucomisd(r, LiteralAt(0.0));
                ja(positive);
                xorpd(r, r);
                jmp(done);
                L(positive);
                sqrtsd(r, r);
                L(done);
            });
        case kMove:
            if (InXmm(c.d)) {
                Load(XmmOf(c.d), c.a);
            } else {
                Load(xmm14, c.a);
                Store(c.d, xmm14);
            }
            return;
        case kJumpIfZero: {
            // Taken when equal and ordered: NaN is not zero.
            Xbyak::Label next;
            const Xbyak::Xmm value = InXmm(c.a) ? XmmOf(c.a) : xmm14;
            Load(value, c.a);
            ucomisd(value, LiteralAt(0.0));
            jp(next);
            je(m_labels[c.d]);
            L(next);
            return;
        }
        case kJump: jmp(m_labels[c.d]); return;
        case kRet:
            Load(xmm0, c.a);
            if (m_frame > 0)
                add(rsp, m_frame);
            xor_(eax, eax);
            ret();
            return;
        default: throw CCannotWrite();
        }
    }

    template <class F>
    void Arithmetic(const CBuilt& c, F op)
    {
        const Xbyak::Xmm r = Target(c.d, c.a, c.b);
        Load(r, c.a);
        WithOperand(c.b, [&](const Xbyak::Operand& b) { op(r, b); });
        Store(c.d, r);
    }

    void Compare(const CBuilt& c, uint8_t predicate)
    {
        Arithmetic(c, [&](const Xbyak::Xmm& r, const Xbyak::Operand& b) {
            cmpsd(r, b, predicate);
            Truth(r);
        });
    }

    template <class F>
    void Unary(const CBuilt& c, F op)
    {
        const Xbyak::Xmm r = InXmm(c.d) ? XmmOf(c.d) : xmm14;
        Load(r, c.a);
        op(r);
        Store(c.d, r);
    }

    // Every xmm register is caller-saved: those still read later go to the frame
    // around the call.
    void Call(const CBuilt& c, size_t k)
    {
        std::vector<uint32_t>& saved = m_saved;
        saved.clear();
        for (uint32_t s = 0; s < m_home.size(); ++s) {
            if (InXmm(s) && s != c.d && m_lastRead[s] > static_cast<int64_t>(k))
                saved.push_back(s);
        }
        for (uint32_t s : saved)
            movsd(qword[rsp + 8 * m_home[s]], XmmOf(s));
        const void* function = nullptr;
        const void* node = nullptr;
        switch (c.op) {
        case kPow: function = reinterpret_cast<const void*>(&CallPow); break;
        case kCall2: function = reinterpret_cast<const void*>(c.callee.binary); break;
        case kNode2:
            function = reinterpret_cast<const void*>(&CallNode2);
            node = c.callee.binaryFunction;
            break;
        case kExp: function = reinterpret_cast<const void*>(&CallExp); break;
        case kLog: function = reinterpret_cast<const void*>(&CallLog); break;
        case kSin: function = reinterpret_cast<const void*>(&CallSin); break;
        case kCos: function = reinterpret_cast<const void*>(&CallCos); break;
        case kTan: function = reinterpret_cast<const void*>(&CallTan); break;
        case kCall1: function = reinterpret_cast<const void*>(c.callee.unary); break;
        case kNode1:
            function = reinterpret_cast<const void*>(&CallNode1);
            node = c.callee.function;
            break;
        default:
            function = reinterpret_cast<const void*>(&CallNode0);
            node = c.callee.constant;
            break;
        }
        const bool throughNode = c.op == kNode0 || c.op == kNode1 || c.op == kNode2;
        if (function == nullptr || (throughNode && node == nullptr))
            throw CCannotWrite();
        if (c.op < kFirstUnary) {
            Load(xmm14, c.a);
            Load(xmm15, c.b);
            movapd(xmm0, xmm14);
            movapd(xmm1, xmm15);
        } else if (c.op != kNode0) {
            Load(xmm0, c.a);
        }
        if (node != nullptr)
            mov(rdi, reinterpret_cast<uint64_t>(node));
        mov(rax, reinterpret_cast<uint64_t>(function));
        call(rax);
        if (saved.empty())
            return Store(c.d, xmm0);
        movapd(xmm14, xmm0);
        for (uint32_t s : saved)
            movsd(XmmOf(s), qword[rsp + 8 * m_home[s]]);
        Store(c.d, xmm14);
    }

    void Pool()
    {
        align(16);
        L(m_pool);
        const uint64_t masks[] = {0x3ff0000000000000u, 0, 0x8000000000000000u, 0, 0x7fffffffffffffffu, 0};
        for (uint64_t mask : masks)
            dq(mask);
        for (uint64_t bits : m_literals)
            dq(bits);
    }

    const std::vector<CMachineSlot>* m_slots = nullptr;
    std::vector<int> m_home;  // xmm index, kXmmCount + stack slot, or kXmmCount + 0x10000 + literal
    std::vector<int64_t> m_lastRead;
    std::vector<bool> m_targets;
    std::vector<uint64_t> m_literals;
    std::map<uint64_t, int> m_literalIndex;
    std::vector<uint32_t> m_saved;
    int m_frame = 0;
    // Labels go before the generator that they refer to.
    std::vector<Xbyak::Label> m_labels;
    Xbyak::Label m_stale;
    Xbyak::Label m_pool;
};

size_t PageSize()
{
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

} // namespace

namespace {

// The code of all programs lives in shared pages: chunks of one memory file mapped
// twice, written through one view and run through the other (never writable and
// executable at once), so that making or releasing code costs no system call once a
// chunk is there. Where the system refuses such a file, each program maps pages of
// its own.
class CCodeHeap
{
public:
    static CCodeHeap& Get()
    {
        // Never destroyed: programs held by static objects may go after it would.
        static CCodeHeap* heap = new CCodeHeap;
        return *heap;
    }

    // Where code of size bytes was copied to, to run it there; null when no chunk can be made.
    void* Place(const uint8_t* code, size_t size)
    {
        const size_t need = (size + kGrain - 1) / kGrain * kGrain;
        const std::lock_guard lock(m_mutex);
        if (m_refused)
            return nullptr;
        for (CChunk& chunk : m_chunks) {
            if (void* at = PlaceIn(chunk, code, size, need))
                return at;
        }
        if (!AddChunk(std::max(kChunkSize, (need + PageSize() - 1) / PageSize() * PageSize())))
            return nullptr;
        return PlaceIn(m_chunks.back(), code, size, need);
    }

    // False when the code is not in a chunk of this process (mapped on its own).
    bool Release(void* run, size_t size)
    {
        const size_t need = (size + kGrain - 1) / kGrain * kGrain;
        const std::lock_guard lock(m_mutex);
        for (CChunk& chunk : m_chunks) {
            if (run < chunk.run || run >= chunk.run + chunk.size)
                continue;
            size_t offset = static_cast<size_t>(static_cast<uint8_t*>(run) - chunk.run);
            size_t length = need;
            // Joined with the free blocks on either side.
            auto next = chunk.free.lower_bound(offset);
            if (next != chunk.free.end() && next->first == offset + length) {
                length += next->second;
                next = chunk.free.erase(next);
            }
            if (next != chunk.free.begin()) {
                auto previous = std::prev(next);
                if (previous->first + previous->second == offset) {
                    offset = previous->first;
                    length += previous->second;
                    chunk.free.erase(previous);
                }
            }
            chunk.free.emplace(offset, length);
            return true;
        }
        return IsInherited(run);
    }

private:
    static constexpr size_t kGrain = 32;
    static constexpr size_t kChunkSize = 256 * 1024;

    struct CChunk
    {
        uint8_t* write;
        uint8_t* run;
        size_t size;
        std::map<size_t, size_t> free;  // offset -> length
    };

    CCodeHeap() { pthread_atfork(&LockAll, &UnlockAll, &ForgetInChild); }

    static void LockAll() { Get().m_mutex.lock(); }
    static void UnlockAll() { Get().m_mutex.unlock(); }
    // A child shares the chunks' pages with its parent: it keeps running the code it
    // has but never writes there again.
    static void ForgetInChild()
    {
        CCodeHeap& heap = Get();
        for (const CChunk& chunk : heap.m_chunks)
            heap.m_forgotten.push_back({chunk.run, chunk.size});
        heap.m_chunks.clear();
        heap.m_mutex.unlock();
    }

    bool IsInherited(void* run) const
    {
        for (const auto& [start, size] : m_forgotten) {
            if (run >= start && run < start + size)
                return true;
        }
        return false;
    }

    void* PlaceIn(CChunk& chunk, const uint8_t* code, size_t size, size_t need)
    {
        for (auto it = chunk.free.begin(); it != chunk.free.end(); ++it) {
            if (it->second < need)
                continue;
            const size_t offset = it->first;
            const size_t rest = it->second - need;
            chunk.free.erase(it);
            if (rest > 0)
                chunk.free.emplace(offset + need, rest);
            std::memcpy(chunk.write + offset, code, size);
            return chunk.run + offset;
        }
        return nullptr;
    }

    bool AddChunk(size_t size)
    {
        const int file = memfd_create("velk-formula-code", MFD_CLOEXEC);
        if (file < 0) {
            m_refused = true;
            return false;
        }
        void* write = MAP_FAILED;
        void* run = MAP_FAILED;
        if (ftruncate(file, static_cast<off_t>(size)) == 0) {
            write = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
            run = mmap(nullptr, size, PROT_READ | PROT_EXEC, MAP_SHARED, file, 0);
        }
        close(file);
        if (write == MAP_FAILED || run == MAP_FAILED) {
            if (write != MAP_FAILED)
                munmap(write, size);
            if (run != MAP_FAILED)
                munmap(run, size);
            // Executable views of memory files refused: every program maps its own pages.
            m_refused = m_chunks.empty();
            return false;
        }
        CChunk chunk{static_cast<uint8_t*>(write), static_cast<uint8_t*>(run), size, {}};
        chunk.free.emplace(0, size);
        m_chunks.push_back(std::move(chunk));
        return true;
    }

    Velk::System::TMutex<Velk::System::ELockKind::Leaf> m_mutex;
    std::vector<CChunk> m_chunks;
    std::vector<std::pair<uint8_t*, size_t>> m_forgotten;
    bool m_refused = false;
};

} // namespace

bool CMachineCode::Available() { return true; }

std::unique_ptr<CMachineCode> CMachineCode::Make(const std::vector<CBuilt>& code, const std::vector<CMachineSlot>& slots,
                                                 const std::vector<CMachineGuard>& guards)
{
    // Programs of millions of operations stay with the interpreter.
    constexpr size_t kMaxInstructions = 1u << 16;
    if (code.size() > kMaxInstructions || slots.size() > kMaxInstructions)
        return nullptr;
    size_t calls = 0;
    for (const CBuilt& c : code)
        calls += IsCall(c.op) ? 1 : 0;
    // Generous bounds: an operation takes at most about 50 bytes, a call 250.
    const size_t capacity = 4096 + code.size() * 64 + calls * 256 + guards.size() * 48 + slots.size() * 8;
    try {
        // The code refers to its own data relative to itself: it runs wherever it is copied.
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[capacity]);
        CWriter writer(capacity, buffer.get());
        writer.Write(code, slots, guards);
        const size_t size = writer.getSize();
        if (void* shared = CCodeHeap::Get().Place(buffer.get(), size))
            return std::make_unique<CMachineCode>(shared, size, reinterpret_cast<ProgramCode>(shared));
        const size_t mapped = (size + PageSize() - 1) / PageSize() * PageSize();
        void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return nullptr;
        std::memcpy(memory, buffer.get(), size);
        if (!Xbyak::CodeArray::protect(memory, mapped, Xbyak::CodeArray::PROTECT_RE)) {
            munmap(memory, mapped);
            return nullptr;
        }
        return std::make_unique<CMachineCode>(memory, mapped, reinterpret_cast<ProgramCode>(memory));
    } catch (...) {
        return nullptr;
    }
}

CMachineCode::~CMachineCode()
{
    if (!CCodeHeap::Get().Release(m_memory, m_size))
        munmap(m_memory, m_size);
    g_count.fetch_sub(1, std::memory_order_relaxed);
}

#else

bool CMachineCode::Available() { return false; }

std::unique_ptr<CMachineCode> CMachineCode::Make(const std::vector<CBuilt>&, const std::vector<CMachineSlot>&,
                                                 const std::vector<CMachineGuard>&)
{
    return nullptr;
}

CMachineCode::~CMachineCode() { g_count.fetch_sub(1, std::memory_order_relaxed); }

#endif

} // namespace Velk::Math::Detail
