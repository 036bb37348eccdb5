#pragma once

namespace tolvane {

/** One visitor for std::visit made of a lambda per alternative. */
template <class... Visitors>
struct Overloaded : Visitors... {
    using Visitors::operator()...;
};

} // namespace tolvane
