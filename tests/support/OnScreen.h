#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

namespace morsello
{
// Without a window manager, the virtual display refuses some of the window properties the
// framework sets; those refusals do not matter here, and the default handler would end the run.
inline void ignoreXErrors()
{
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
        if (auto* setHandler = reinterpret_cast<void* (*) (int (*) (void*, void*))> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*)
                        { return 0; });
}

// A window on the virtual display as a host shows a plug-in's view: a real window of its own.
// (The framework gives accessibility handlers and key focus only to components on the screen.)
inline void putOnScreen (juce::Component& window)
{
    ignoreXErrors();
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
}

// The open menu's item with this title, as a screen reader finds it, or nothing.
inline juce::AccessibilityHandler* openMenuItem (const juce::String& title)
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
    {
        auto* window = juce::Desktop::getInstance().getComponent (i);
        auto* menu = window != nullptr ? window->getAccessibilityHandler() : nullptr;

        if (menu == nullptr || menu->getRole() != juce::AccessibilityRole::popupMenu)
            continue;

        for (auto* item : window->getChildren())
            if (auto* handler = item->getAccessibilityHandler())
                if (handler->getRole() == juce::AccessibilityRole::menuItem && handler->getTitle() == title)
                    return handler;
    }

    return nullptr;
}
} // namespace morsello
