/*
 * Stores items by key in a hash table that remembers insertion order. Entries sit in a vector in
 * the order they were added, and a separate slot array finds them by hash, so listing walks the
 * vector and lookup walks the slots. A script call reaches invoke with a number from findMember,
 * which turns the argument into a Key and searches for it before changing anything. Removal only
 * marks the entry and its slot; the space is reclaimed later by compact and makeRoom, which
 * rebuild the slots from the live entries.
 */
#include "platform/vbscript/dictionary.h"

#include "platform/vbscript/scriptobject.h"

#include <QHash>

#include <cmath>

namespace vbs {

namespace {

// A key as the dictionary compares it: numbers by value, texts exactly or without
// regard to case, objects by identity.
struct Key {
    enum Kind : std::uint8_t { Empty, Null, Number, Text, Object } kind = Empty;
    double number = 0;
    Variant text; // shares the key's text; folded to lower case when comparing as text
    const void* object = nullptr;
    std::uint32_t hash = 0;

    // The hash is compared first because it settles most mismatches cheaply. For kinds other than
    // Text the first test has decided everything; two texts sharing one representation are equal
    // without looking at their characters.
    bool operator==(const Key& o) const
    {
        if (hash != o.hash || kind != o.kind || number != o.number || object != o.object)
            return false;
        if (kind != Text || text.stringRep() == o.text.stringRep())
            return true;
        return text.stringView() == o.text.stringView();
    }
};

// The values must follow the order of the names in findMember, which returns the position in its
// list plus one.
enum Member {
    MAdd = 1,
    MExists,
    MItem,
    MItems,
    MKeys,
    MRemove,
    MRemoveAll,
    MCount,
    MKey,
    MCompareMode,
};

class Dictionary : public Collectable {
public:
    explicit Dictionary(std::shared_ptr<ObjectRegistry> registry) : Collectable(std::move(registry))
    {
        // The address of this one static serves all dictionaries, which fits because findMember
        // numbers the members alike for each of them.
        static const int key = 0;
        m_dispatchKey = &key;
    }

    QString typeName() const override { return QStringLiteral("Dictionary"); }

    int findMember(QStringView name) const override
    {
        static const char* const names[] = {"add",   "exists",    "item",  "items", "keys",
                                            "remove", "removeall", "count", "key",   "comparemode"};
        for (int i = 0; i < 10; ++i)
            if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
                return i + 1;
        return kUnknownMember;
    }

    void invoke(int member, InvokeKind kind, const Args& args, Variant& result) override
    {
        if (member == kDefaultMember)
            member = MItem;
        const bool put = kind == InvokeKind::Let || kind == InvokeKind::Set;
        // In an assignment the assigned value is counted among the arguments, so it is taken off:
        // d("a") = 5 has two arguments but one index.
        const int n = put ? args.count() - 1 : args.count();
        auto need = [&](int count) {
            if (n != count)
                throwError(err::WrongArgumentCount);
        };
        switch (member) {
        case MAdd: {
            if (put)
                throwError(err::NoSuchMember);
            need(2);
            Key k = makeKey(args[0]);
            if (find(k) != kNone)
                throwError(err::KeyAlreadyExists);
            insert(std::move(k), args[0], args[1]);
            return;
        }
        case MExists:
            if (put)
                throwError(err::NoSuchMember);
            need(1);
            result = Variant(find(makeKey(args[0])) != kNone);
            return;
        case MItem: {
            need(1);
            Key k = makeKey(args[0]);
            const std::uint32_t at = find(k);
            if (put) {
                Variant value = args.value();
                // Let stores the object's value rather than the object, while Set insists on an
                // object.
                if (kind == InvokeKind::Let) {
                    if (value.isObject())
                        value = value.valueOf();
                } else if (!value.isObject()) {
                    throwError(err::ObjectRequired);
                }
                if (at == kNone)
                    insert(std::move(k), args[0], std::move(value));
                else
                    m_entries[at].item = std::move(value);
                return;
            }
            if (at == kNone) {
                // Reading a missing key adds it.
                insert(std::move(k), args[0], Variant());
                result = Variant();
                return;
            }
            result = m_entries[at].item;
            return;
        }
        case MItems:
        case MKeys: {
            if (put)
                throwError(err::NoSuchMember);
            std::vector<Variant> items;
            items.reserve(m_count);
            for (const Entry& e : m_entries)
                if (e.alive)
                    items.push_back(member == MKeys ? e.key : e.item);
            // Arguments after Items or Keys belong to the resulting array, not to the member.
            result = applyArguments(Variant::makeArray(std::move(items)), args);
            return;
        }
        case MRemove: {
            if (put)
                throwError(err::NoSuchMember);
            need(1);
            const std::uint32_t at = find(makeKey(args[0]));
            if (at == kNone)
                throwError(err::ElementNotFound);
            // Released after the entry is gone (a Class_Terminate may look).
            Entry old = removeAt(at);
            // The old entry lives until the end of this block, so whatever its release runs finds
            // the index already rebuilt.
            compact();
            return;
        }
        case MRemoveAll: {
            if (put)
                throwError(err::NoSuchMember);
            need(0);
            clearAll();
            return;
        }
        case MCount:
            if (put)
                throwError(err::NoSuchMember);
            need(0);
            result = Variant::longValue(std::int32_t(m_count));
            return;
        case MKey: {
            if (!put || kind == InvokeKind::Set)
                throwError(err::NoSuchMember);
            need(1);
            const std::uint32_t at = find(makeKey(args[0]));
            if (at == kNone)
                throwError(err::ElementNotFound);
            Key newKey = makeKey(args.value());
            // The entry is still linked under its old key here, so renaming a key to itself also
            // counts as a key that exists.
            if (find(newKey) != kNone)
                throwError(err::KeyAlreadyExists);
            // The entry keeps its place in the order under its new key.
            makeRoom();
            // The order matters: makeRoom may rebuild the slots but leaves entry numbers alone, so
            // `at` stays valid; unlink needs the old hash, so it must run before the match is
            // replaced; link then files the entry under the new hash.
            unlink(at);
            m_entries[at].match = std::move(newKey);
            m_entries[at].key = args.value();
            link(at);
            return;
        }
        case MCompareMode:
            need(0);
            if (put) {
                const std::int32_t mode = args.value().toLong();
                // The mode may change only while the dictionary is empty, because stored keys were
                // folded and hashed under the old one.
                if (mode < 0 || m_count != 0)
                    throwError(err::InvalidProcedureCall);
                m_textCompare = mode >= 1;
                return;
            }
            result = Variant::longValue(m_textCompare ? 1 : 0);
            return;
        default: throwError(err::NoSuchMember);
        }
    }

    std::unique_ptr<Enumerator> enumerate() override
    {
        // The enumerator gets its own copy of the keys, so a loop may add or remove entries
        // without disturbing the walk.
        std::vector<Variant> keys;
        keys.reserve(m_count);
        for (const Entry& e : m_entries)
            if (e.alive)
                keys.push_back(e.key);
        return std::make_unique<ListEnumerator>(std::move(keys));
    }

    void clearReferences() override { clearAll(); }

private:
    // Entries in insertion order; the index is open addressing over them: a slot holds
    // the key's hash and the entry's number + 1 (0: empty, kRemoved: was used).
    struct Entry {
        Key match;    // the key as compared
        Variant key;  // the key as given
        Variant item;
        bool alive = true;
    };
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // Shares its value with kNone but is compared with the low half of a slot. No entry number + 1
    // can reach it, because insert stops the vector at 0xFFFFFFFE entries.
    static constexpr std::uint32_t kRemoved = 0xFFFFFFFFu;

    // The hash fills the upper 32 bits and the entry's number + 1 the lower: hash 0x10 with entry
    // 2 gives 0x0000001000000003. Adding one keeps entry 0 with hash 0 from looking like an empty
    // slot.
    static std::uint64_t slotOf(std::uint32_t hash, std::uint32_t entry) { return (std::uint64_t(hash) << 32) | (entry + 1); }

    // Tags not named in the switch become Doubles, so a Long 1 and a Double 1.0 are the same key.
    // Arrays and error values cannot be keys and raise a type mismatch.
    Key makeKey(const Variant& v0) const
    {
        const Variant& v = v0.deref();
        Key k;
        switch (v.tag()) {
        case Variant::TEmpty: k.kind = Key::Empty; break;
        case Variant::TNull: k.kind = Key::Null; break;
        case Variant::TString:
            k.kind = Key::Text;
            k.text = m_textCompare ? Variant(v.stringView().toString().toLower()) : v;
            k.hash = k.text.stringHash();
            return k;
        case Variant::TObject:
            k.kind = Key::Object;
            k.object = v.objectValue();
            k.hash = std::uint32_t(qHash(k.object));
            return k;
        case Variant::TArray:
        case Variant::TError: throwError(err::TypeMismatch);
        default:
            k.kind = Key::Number;
            k.number = v.toDouble();
            // -0 also passes this test, so the assignment drops its sign before the hash is taken.
            if (k.number == 0)
                k.number = 0; // -0 and 0 are one key
            k.hash = std::uint32_t(qHash(k.number)) ^ 0x9e37u;
            return k;
        }
        // Empty and Null have no content to hash, so their kind stands in for it.
        k.hash = k.kind;
        return k;
    }

    // Starts at the slot given by the low bits of the hash and steps forward with wrap-around:
    // with 16 slots, hash 0x2F starts at slot 15 and goes on to 0. Removed slots are stepped over,
    // and only an empty one proves the key absent. The kRemoved test must precede the access to
    // m_entries, as such a slot holds no valid entry number.
    std::uint32_t find(const Key& k) const
    {
        if (m_slots.empty())
            return kNone;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = k.hash & mask;; i = (i + 1) & mask) {
            const std::uint64_t slot = m_slots[i];
            if (slot == 0)
                return kNone;
            const std::uint32_t entry = std::uint32_t(slot) - 1;
            if (std::uint32_t(slot) != kRemoved && std::uint32_t(slot >> 32) == k.hash && m_entries[entry].match == k)
                return entry;
        }
    }

    // Expects makeRoom to have run and the entry not to be linked yet. A removed slot may be
    // reused; it is already counted in m_used, so the count rises only when an empty one is taken.
    void link(std::uint32_t entry)
    {
        const std::uint32_t hash = m_entries[entry].match.hash;
        const size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        while (m_slots[i] != 0 && std::uint32_t(m_slots[i]) != kRemoved)
            i = (i + 1) & mask;
        if (m_slots[i] == 0)
            ++m_used;
        m_slots[i] = slotOf(hash, entry);
    }

    // The entry must be linked under its present hash, since the loop ends only at its slot.
    void unlink(std::uint32_t entry)
    {
        const std::uint32_t hash = m_entries[entry].match.hash;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            if (m_slots[i] == slotOf(hash, entry)) {
                // Writing 0 here would end searches too early for keys that were placed further
                // along past this slot.
                m_slots[i] = (std::uint64_t(hash) << 32) | kRemoved;
                return;
            }
        }
    }

    // Builds the index anew for the live entries, with room to grow.
    void rebuild(size_t slotCount)
    {
        // The count must be a power of two, because the searches use size - 1 as a mask.
        m_slots.assign(slotCount, 0);
        m_used = 0;
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].alive)
                link(std::uint32_t(i));
    }

    // Room for one more slot: at most three quarters in use, removed ones counted,
    // so that a search always ends at an empty slot.
    void makeRoom()
    {
        // With 16 slots the twelfth use still fits (12 * 4 = 48 = 16 * 3) and the thirteenth leads
        // to a rebuild. The size doubles only if live entries cause the crowding: with 6 live, 7 *
        // 8 = 56 exceeds 48 and 32 slots follow; with 5 live, the same size is kept and only the
        // removed slots are cleared out. The first insertion starts from no slots and gets 16.
        if ((m_used + 1) * 4 <= m_slots.size() * 3)
            return;
        const bool grow = (m_count + 1) * 8 > m_slots.size() * 3;
        rebuild(std::max<size_t>(16, grow ? m_slots.size() * 2 : m_slots.size()));
    }

    void insert(Key k, const Variant& key, Variant item)
    {
        if (m_entries.size() >= size_t(kNone - 1))
            throwError(err::OutOfMemory);
        // Must come before push_back: a rebuild links all live entries, and the new one would then
        // be linked twice.
        makeRoom();
        m_entries.push_back({std::move(k), key, std::move(item), true});
        ++m_count;
        link(std::uint32_t(m_entries.size() - 1));
    }

    // Leaves a dead entry in place so that the other entries keep the numbers stored in their
    // slots. The content goes to the caller, who decides when it is released.
    Entry removeAt(std::uint32_t at)
    {
        unlink(at);
        Entry old = std::move(m_entries[at]);
        m_entries[at] = Entry{};
        m_entries[at].alive = false;
        --m_count;
        ++m_dead;
        return old;
    }

    // Drops removed entries once they are many; their numbers change, so the index
    // is built again.
    void compact()
    {
        // 16 removed out of 32 entries are dropped; 16 out of 40 stay, since 32 is less than 40.
        if (m_dead < 16 || m_dead * 2 < m_entries.size())
            return;
        std::vector<Entry> live;
        live.reserve(m_count);
        for (Entry& e : m_entries)
            if (e.alive)
                live.push_back(std::move(e));
        m_entries.swap(live);
        m_dead = 0;
        rebuild(m_slots.size());
    }

    void clearAll()
    {
        // The entries move to a local first and are released on return, when the dictionary is
        // already empty and consistent for any code that their release runs. The compare mode is
        // kept.
        std::vector<Entry> old;
        old.swap(m_entries);
        m_slots.clear();
        m_used = 0;
        m_count = 0;
        m_dead = 0;
    }

    std::vector<Entry> m_entries;
    std::vector<std::uint64_t> m_slots; // a power of two in size
    size_t m_used = 0;  // slots not empty (live or removed)
    size_t m_count = 0; // live entries
    size_t m_dead = 0;  // removed entries still in m_entries
    bool m_textCompare = false;
};

} // namespace

ObjRef<Object> makeDictionary(std::shared_ptr<ObjectRegistry> registry)
{
    return ObjRef<Object>(new Dictionary(std::move(registry)));
}

} // namespace vbs
