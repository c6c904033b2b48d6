#include "platform/vbscript/dictionary.h"

#include "platform/vbscript/scriptobject.h"

#include <QHash>

#include <cmath>
#include <unordered_map>

namespace vbs {

namespace {

// A key as the dictionary compares it: numbers by value, texts exactly or without
// regard to case, objects by identity.
struct Key {
    enum Kind : std::uint8_t { Empty, Null, Number, Text, Object } kind = Empty;
    double number = 0;
    Variant text; // shares the key's text; folded to lower case when comparing as text
    const void* object = nullptr;

    bool operator==(const Key& o) const
    {
        return kind == o.kind && number == o.number && object == o.object && text.stringView() == o.text.stringView();
    }
};

struct KeyHash {
    size_t operator()(const Key& k) const
    {
        switch (k.kind) {
        case Key::Number: return std::hash<double>()(k.number) ^ 0x9e37;
        case Key::Text: return qHash(k.text.stringView());
        case Key::Object: return std::hash<const void*>()(k.object);
        default: return size_t(k.kind);
        }
    }
};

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
        const int n = put ? args.count() - 1 : args.count();
        auto need = [&](int count) {
            if (n != count)
                throwError(err::WrongArgumentCount);
        };
        switch (member) {
        case MAdd:
            if (put)
                throwError(err::NoSuchMember);
            need(2);
            add(args[0], args[1]);
            return;
        case MExists:
            if (put)
                throwError(err::NoSuchMember);
            need(1);
            result = Variant(m_index.count(makeKey(args[0])) > 0);
            return;
        case MItem: {
            need(1);
            const Key k = makeKey(args[0]);
            auto it = m_index.find(k);
            if (put) {
                Variant value = args.value();
                if (kind == InvokeKind::Let) {
                    if (value.isObject())
                        value = value.valueOf();
                } else if (!value.isObject()) {
                    throwError(err::ObjectRequired);
                }
                if (it == m_index.end())
                    insert(k, args[0], std::move(value));
                else
                    m_entries[it->second].item = std::move(value);
                return;
            }
            if (it == m_index.end()) {
                // Reading a missing key adds it.
                insert(k, args[0], Variant());
                result = Variant();
                return;
            }
            result = m_entries[it->second].item;
            return;
        }
        case MItems:
        case MKeys: {
            if (put)
                throwError(err::NoSuchMember);
            std::vector<Variant> items;
            items.reserve(m_index.size());
            for (const auto& e : m_entries)
                if (e.alive)
                    items.push_back(member == MKeys ? e.key : e.item);
            result = applyArguments(Variant::makeArray(std::move(items)), args);
            return;
        }
        case MRemove: {
            if (put)
                throwError(err::NoSuchMember);
            need(1);
            auto it = m_index.find(makeKey(args[0]));
            if (it == m_index.end())
                throwError(err::ElementNotFound);
            Entry& e = m_entries[it->second];
            m_index.erase(it);
            e.alive = false;
            Variant oldKey = std::move(e.key);
            Variant oldItem = std::move(e.item);
            ++m_dead;
            compact();
            return;
        }
        case MRemoveAll: {
            if (put)
                throwError(err::NoSuchMember);
            need(0);
            std::vector<Entry> old;
            old.swap(m_entries);
            m_index.clear();
            m_dead = 0;
            return;
        }
        case MCount:
            if (put)
                throwError(err::NoSuchMember);
            need(0);
            result = Variant::longValue(std::int32_t(m_index.size()));
            return;
        case MKey: {
            if (!put || kind == InvokeKind::Set)
                throwError(err::NoSuchMember);
            need(1);
            auto it = m_index.find(makeKey(args[0]));
            if (it == m_index.end())
                throwError(err::ElementNotFound);
            const Key newKey = makeKey(args.value());
            if (m_index.count(newKey))
                throwError(err::KeyAlreadyExists);
            const size_t pos = it->second;
            m_index.erase(it);
            m_entries[pos].key = args.value();
            m_index.emplace(newKey, pos);
            return;
        }
        case MCompareMode:
            need(0);
            if (put) {
                const std::int32_t mode = args.value().toLong();
                if (mode < 0 || !m_index.empty())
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
        std::vector<Variant> keys;
        for (const auto& e : m_entries)
            if (e.alive)
                keys.push_back(e.key);
        return std::make_unique<ListEnumerator>(std::move(keys));
    }

    void clearReferences() override
    {
        std::vector<Entry> old;
        old.swap(m_entries);
        m_index.clear();
        m_dead = 0;
    }

private:
    struct Entry {
        Variant key;
        Variant item;
        bool alive = true;
    };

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
            break;
        case Variant::TObject:
            k.kind = Key::Object;
            k.object = v.objectValue();
            break;
        case Variant::TArray:
        case Variant::TError: throwError(err::TypeMismatch);
        default:
            k.kind = Key::Number;
            k.number = v.toDouble();
            if (k.number == 0)
                k.number = 0; // -0 and 0 are one key
            break;
        }
        return k;
    }

    void add(const Variant& key, const Variant& item)
    {
        const Key k = makeKey(key);
        if (m_index.count(k))
            throwError(err::KeyAlreadyExists);
        insert(k, key, item);
    }

    void insert(const Key& k, const Variant& key, Variant item)
    {
        m_entries.push_back({key, std::move(item), true});
        m_index.emplace(k, m_entries.size() - 1);
    }

    void compact()
    {
        if (m_dead < 16 || m_dead * 2 < m_entries.size())
            return;
        std::vector<Entry> live;
        live.reserve(m_entries.size() - m_dead);
        for (auto& e : m_entries)
            if (e.alive)
                live.push_back(std::move(e));
        m_entries.swap(live);
        m_index.clear();
        for (size_t i = 0; i < m_entries.size(); ++i)
            m_index.emplace(makeKey(m_entries[i].key), i);
        m_dead = 0;
    }

    std::vector<Entry> m_entries;
    std::unordered_map<Key, size_t, KeyHash> m_index;
    size_t m_dead = 0;
    bool m_textCompare = false;
};

} // namespace

ObjRef<Object> makeDictionary(std::shared_ptr<ObjectRegistry> registry)
{
    return ObjRef<Object>(new Dictionary(std::move(registry)));
}

} // namespace vbs
