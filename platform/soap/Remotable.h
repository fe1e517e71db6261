#pragma once

#include "platform/soap/TypeInfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace platform::soap {

// The base of every message type. A data object owns every object and array element reachable
// through its properties; the generated destructors free them.
class TRemotable {
public:
    TRemotable() = default;
    TRemotable(const TRemotable&) = delete;
    TRemotable& operator=(const TRemotable&) = delete;
    virtual ~TRemotable() = default;
    virtual const ClassInfo& classInfo() const = 0;
};

// xsd:decimal kept as its exact text, so that no amount is rounded on the way through.
class TXSDecimal {
public:
    TXSDecimal() = default;
    explicit TXSDecimal(const QString& text);
    const QString& DecimalString() const { return m_text; }
    void setDecimalString(const QString& text); // throws platform::Exception when not a decimal
    double asDouble() const { return m_text.toDouble(); }

private:
    QString m_text = QStringLiteral("0");
};

// xsd:dateTime with its offset from UTC as written.
class TXSDateTime {
public:
    TXSDateTime() = default;
    explicit TXSDateTime(const QDateTime& value)
        : m_value(value) {}
    const QDateTime& AsDateTime() const { return m_value; }
    void setAsDateTime(const QDateTime& value) { m_value = value; }
    QString NativeToXS() const;
    void XSToNative(const QString& text); // throws platform::Exception when not a date-time

private:
    QDateTime m_value;
};

// A streamed body (xsd:base64Binary on the wire).
class StreamBody {
public:
    const QByteArray& data() const { return m_data; }
    void setData(const QByteArray& data) { m_data = data; }

private:
    QByteArray m_data;
};

// A dynamic array: copying shares the storage (as a reference-counted array does), it does not copy
// the elements. Object elements are owned by the data objects that hold the array; the first of them
// to be destroyed frees the elements and empties the slots (see freeObjects).
template <class T> class DynArray {
public:
    DynArray() = default;
    DynArray(std::initializer_list<T> items)
        : m_items(std::make_shared<std::vector<T>>(items)) {}

    std::size_t size() const { return m_items ? m_items->size() : 0; }
    bool empty() const { return size() == 0; }
    T& operator[](std::size_t index) { return (*m_items)[index]; }
    const T& operator[](std::size_t index) const { return (*m_items)[index]; }
    void resize(std::size_t size) {
        if (!m_items)
            m_items = std::make_shared<std::vector<T>>();
        m_items->resize(size);
    }
    void push_back(const T& item) {
        resize(size() + 1);
        (*m_items)[size() - 1] = item;
    }
    void clear() { m_items.reset(); } // drops this holder's reference
    bool sharesWith(const DynArray& other) const { return m_items && m_items == other.m_items; }

private:
    std::shared_ptr<std::vector<T>> m_items;
};

// Frees each object element, clearing its slot first, then drops the holder's reference.
template <class T> void freeObjects(DynArray<T*>& array) {
    for (std::size_t i = 0; i < array.size(); ++i) {
        T* element = array[i];
        array[i] = nullptr;
        delete element;
    }
    array.clear();
}

template <class T> void freeObject(T*& object) {
    T* owned = object;
    object = nullptr;
    delete owned;
}

// Type descriptions for generated code: the few operations that must know the C++ type.
template <class T> struct ObjectSlot {
    static void* create() { return new T*(nullptr); }
    static void destroy(void* slot) {
        T** object = static_cast<T**>(slot);
        delete *object;
        delete object;
    }
    static TRemotable* get(const void* slot) { return *static_cast<T* const*>(slot); }
    static void set(void* slot, TRemotable* value) { *static_cast<T**>(slot) = static_cast<T*>(value); }
};

TypeInfo objectType(const char* name, const ClassInfo& cls, void* (*createSlot)(), void (*destroySlot)(void*),
                    TRemotable* (*object)(const void*), void (*setObject)(void*, TRemotable*));

template <class T> const TypeInfo& classTypeInfo(const char* name) {
    static const TypeInfo info =
        objectType(name, T::staticClassInfo(), &ObjectSlot<T>::create, &ObjectSlot<T>::destroy,
                   &ObjectSlot<T>::get, &ObjectSlot<T>::set);
    return info;
}

template <class E> struct ArrayOps {
    static std::size_t size(const void* slot) { return static_cast<const DynArray<E>*>(slot)->size(); }
    static void* at(void* slot, std::size_t i) { return &(*static_cast<DynArray<E>*>(slot))[i]; }
    static void resize(void* slot, std::size_t n) { static_cast<DynArray<E>*>(slot)->resize(n); }
    static void* create() { return new DynArray<E>; }
    static void destroy(void* slot) {
        auto* array = static_cast<DynArray<E>*>(slot);
        if constexpr (std::is_pointer_v<E>)
            freeObjects(*array);
        delete array;
    }
    static ArrayInfo info(const TypeInfo& element) { return {&element, &size, &at, &resize}; }
};

// A type registered under its own name that holds a built-in scalar (a schema string type).
TypeInfo namedType(const char* name, const TypeInfo& base);

} // namespace platform::soap
