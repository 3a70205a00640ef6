#pragma once
// Implementing COM objects: interface identities, a reference-counted base that answers
// QueryInterface for the interfaces it derives from (and for their bases), and creation helpers.
//
// An interface is a struct deriving from IUnknown (or from another interface) that names its own
// identity and its base:
//     struct IFoo : IUnknown {
//         static constexpr GUID IID = {...};
//         using Base = IUnknown;
//         virtual HRESULT Bar() = 0;
//     };
// An object implements it by deriving from ComObject<IFoo, IOther...>; it is created with
// makeObject<T>(...), which hands back the one reference the object starts with.
#include "platform/com/Unknown.h"

#include <atomic>
#include <type_traits>
#include <utility>

namespace platform::com {

template <class I>
constexpr const GUID& iidOf() noexcept
{
    if constexpr (std::is_same_v<I, IUnknown>)
        return IID_IUnknown;
    else
        return I::IID;
}

// True when `iid` names I or one of the interfaces I derives from.
template <class I>
constexpr bool interfaceChainHas(const GUID& iid) noexcept
{
    if (iid == iidOf<I>())
        return true;
    if constexpr (std::is_same_v<I, IUnknown>)
        return false;
    else
        return interfaceChainHas<typename I::Base>(iid);
}

template <class First, class... Rest>
class ComObject : public First, public Rest... {
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == IID_IUnknown)
            *object = unknown();
        else if (!findInterface<First, Rest...>(iid, object))
            *object = queryOther(iid);
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override
    {
        const uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    // The object's identity: the same pointer whichever interface it is reached through.
    IUnknown* unknown() noexcept { return static_cast<IUnknown*>(static_cast<First*>(this)); }
    uint32_t referenceCount() const noexcept { return m_refs.load(); }

protected:
    ~ComObject() override = default;
    // Further interfaces that the object hands out from elsewhere (an inner object, a tear-off);
    // returns the interface pointer without adding a reference, or nullptr.
    virtual void* queryOther(const GUID& iid) { return nullptr; }

private:
    template <class I, class... More>
    bool findInterface(const GUID& iid, void** object)
    {
        if (interfaceChainHas<I>(iid)) {
            // The first interface of the list whose chain holds `iid` answers for it.
            *object = static_cast<void*>(static_cast<I*>(this));
            return true;
        }
        if constexpr (sizeof...(More) > 0)
            return findInterface<More...>(iid, object);
        return false;
    }

    std::atomic<uint32_t> m_refs{1};
};

// Creates an object; the returned pointer holds the reference the object was born with.
template <class T, class... Args>
ComPtr<T> makeObject(Args&&... args)
{
    return ComPtr<T>::fromAttached(new T(std::forward<Args>(args)...));
}

// QueryInterface for the interface type I (its own IID).
template <class I, class T>
ComPtr<I> queryInterface(T* object)
{
    ComPtr<I> out;
    if (object)
        object->QueryInterface(iidOf<I>(), out.putVoid());
    return out;
}
template <class I, class T>
ComPtr<I> queryInterface(const ComPtr<T>& object)
{
    return queryInterface<I>(object.get());
}

// The identity pointer of any interface pointer (QueryInterface for IUnknown); used to tell whether
// two interface pointers belong to one object.
inline ComPtr<IUnknown> identityOf(IUnknown* object)
{
    ComPtr<IUnknown> out;
    if (object)
        object->QueryInterface(IID_IUnknown, out.putVoid());
    return out;
}

} // namespace platform::com
