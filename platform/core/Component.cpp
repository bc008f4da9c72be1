/*
 * Stores owned components in insertion order and pops them singly, as a vector's destructor
 * promises no order.
 */
#include "platform/core/Component.h"

TComponent::~TComponent() {
    DestroyComponents();
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        FComponents.pop_back();
    }
}

void TComponent::InsertComponent(std::unique_ptr<TComponent> Component) {
    FComponents.push_back(std::move(Component));
}
