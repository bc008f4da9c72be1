#pragma once

#include <memory>
#include <vector>

// The root of every platform object: handlers receive their sender as a TObject.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// A TComponent owns the components created with it as their owner and releases them with itself,
// the newest first.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* Owner) : FOwner(Owner) {}
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }

protected:
    // Releases the owned components now rather than with this one.
    void DestroyComponents();
    // Takes ownership of a component whose Owner is this one.
    void InsertComponent(std::unique_ptr<TComponent> Component);

private:
    TComponent* FOwner;
    std::vector<std::unique_ptr<TComponent>> FComponents;
};
