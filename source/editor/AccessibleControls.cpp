/*
 * Gives the editor's knobs, menus and buttons their keyboard handling and screen-reader reports,
 * and walks a fixed list of components as the focus order. Each control builds its own
 * accessibility handler: the knob's reports a slider whose value writes go through moveTo(), the
 * menu's reports a combo box that opens on press, and the button's reports a button or, for a
 * choice, a checkable radio button. ReadingOrder keeps the components in `order` and, on each
 * step, keeps only those still inside the window and reachable (visible, and either accessible or
 * focusable by keyboard), counting from the current component's place in the list. Each key a
 * control handles also calls keyWasUsed().
 */
#include "editor/AccessibleControls.h"

#include <algorithm>
#include <cmath>

namespace morsello
{
namespace
{
// True only when the code matches and no modifier is held, so Shift+Up or Ctrl+Space fall through
// to other handlers.
bool isPlainKey (const juce::KeyPress& key, int keyCode)
{
    return key.getKeyCode() == keyCode && ! key.getModifiers().isAnyModifierKeyDown();
}

// Does nothing when the component has no accessibility handler.
void tellScreenReader (juce::Component& component, juce::AccessibilityEvent event)
{
    if (auto* handler = component.getAccessibilityHandler())
        handler->notifyAccessibilityEvent (event);
}
} // namespace

//==============================================================================
class KnobAccessibilityHandler final : public juce::AccessibilityHandler
{
public:
    // A slider role with no actions of its own: every change arrives through the value interface
    // below.
    explicit KnobAccessibilityHandler (ParameterKnob& knobToReport)
        : juce::AccessibilityHandler (knobToReport, juce::AccessibilityRole::slider, {},
                                      { std::make_unique<Value> (knobToReport) })
    {
    }

private:
    class Value final : public juce::AccessibilityValueInterface
    {
    public:
        explicit Value (ParameterKnob& k) : knob (k) {}

        // A disabled knob (bread 2's outside the free mode) only shows its value.
        bool isReadOnly() const override { return ! knob.isEnabled(); }
        double getCurrentValue() const override { return knob.getValue(); }

        // Goes through moveTo(), so a screen reader's value is clamped, dropped when it would not
        // move the knob, and wrapped in a host gesture; a disabled knob ignores it.
        void setValue (double newValue) override
        {
            if (knob.isEnabled())
                knob.moveTo (newValue);
        }

        juce::String getCurrentValueAsString() const override { return knob.getValueText(); }
        // Parsed by the knob's own text conversion, then takes the same path as setValue(),
        // disabled check included.
        void setValueAsString (const juce::String& text) override { setValue (knob.getValueFromText (text)); }

        // The interval is the step a screen reader's own increment takes: the arrow keys' step,
        // not the parameter's finest one, of which a knob has a thousand.
        AccessibleValueRange getRange() const override
        {
            return { { knob.getMinimum(), knob.getMaximum() }, knob.getSmallStep() };
        }

    private:
        ParameterKnob& knob;
    };
};

ParameterKnob::ParameterKnob()
{
    setWantsKeyboardFocus (true);
    // A click leaves the keyboard focus where it was: a knob takes it from the Tab key and a
    // screen reader.
    setMouseClickGrabsKeyboardFocus (false);
}

juce::String ParameterKnob::getValueText()
{
    if (parameter == nullptr)
        return getTextFromValue (getValue());

    const auto label = parameter->getLabel();
    const auto text = parameter->getCurrentValueAsText();
    return label.isEmpty() ? text : text + " " + label;
}

double ParameterKnob::getSmallStep() const noexcept
{
    const auto hundredth = (getMaximum() - getMinimum()) / 100.0;
    const auto interval = getInterval();

    if (interval <= 0.0)
        return hundredth;

    return juce::jmax (1.0, std::round (hundredth / interval)) * interval;
}

// Clamps first, then treats a move of less than half an interval (or a billionth of the range when
// there is none) as no move, so Up at the maximum (1.0 + 0.01 clamped back to 1.0) starts no empty
// gesture.
void ParameterKnob::moveTo (double newValue)
{
    const auto target = juce::jlimit (getMinimum(), getMaximum(), newValue);
    const auto sameValue = getInterval() > 0.0 ? getInterval() / 2.0 : 1.0e-9 * (getMaximum() - getMinimum());

    if (std::abs (target - getValue()) < sameValue)
        return;

    // The framework's attachment begins the host's gesture here and ends it when this goes.
    const ScopedDragNotification gesture (*this);
    // Listeners hear the change synchronously, inside the gesture, before the notification object
    // ends it.
    setValue (target, juce::sendNotificationSync);
}

// An unchanged title sends no event, so the screen reader is not made to announce it again.
void ParameterKnob::retitle (const juce::String& newTitle)
{
    if (newTitle == getTitle())
        return;

    setTitle (newTitle);
    tellScreenReader (*this, juce::AccessibilityEvent::titleChanged);
}

// Targets are computed from the current value and left unclamped here; moveTo() clamps them. A
// disabled knob and any key not in the table return false, so the key is offered elsewhere.
bool ParameterKnob::keyPressed (const juce::KeyPress& key)
{
    struct Move
    {
        int keyCode;
        double target;
    };

    const auto value = getValue();
    const auto small = getSmallStep();
    const Move moves[] {
        { juce::KeyPress::upKey, value + small },
        { juce::KeyPress::rightKey, value + small },
        { juce::KeyPress::downKey, value - small },
        { juce::KeyPress::leftKey, value - small },
        { juce::KeyPress::pageUpKey, value + getLargeStep() },
        { juce::KeyPress::pageDownKey, value - getLargeStep() },
        { juce::KeyPress::homeKey, getMinimum() },
        { juce::KeyPress::endKey, getMaximum() },
    };

    if (! isEnabled())
        return false;

    for (const auto& move : moves)
    {
        if (isPlainKey (key, move.keyCode))
        {
            moveTo (move.target);
            keyWasUsed();
            return true;
        }
    }

    return false;
}

std::unique_ptr<juce::AccessibilityHandler> ParameterKnob::createAccessibilityHandler()
{
    return std::make_unique<KnobAccessibilityHandler> (*this);
}

//==============================================================================
// As the framework's menu handler, but titled by the component's title.
class MenuAccessibilityHandler final : public juce::AccessibilityHandler
{
public:
    // Both the press and show-menu actions open the popup; the text value is read-only.
    explicit MenuAccessibilityHandler (juce::ComboBox& menuToReport)
        : juce::AccessibilityHandler (menuToReport, juce::AccessibilityRole::comboBox, actionsOf (menuToReport),
                                      { std::make_unique<Value> (menuToReport) }),
          menu (menuToReport)
    {
    }

    // Always expandable; expanded exactly while the popup is showing.
    juce::AccessibleState getCurrentState() const override
    {
        const auto state = juce::AccessibilityHandler::getCurrentState().withExpandable();
        return menu.isPopupActive() ? state.withExpanded() : state.withCollapsed();
    }

    juce::String getHelp() const override { return menu.getTooltip(); }

private:
    // The lambdas hold a reference to the menu the handler is built for.
    static juce::AccessibilityActions actionsOf (juce::ComboBox& menu)
    {
        return juce::AccessibilityActions()
            .addAction (juce::AccessibilityActionType::press, [&menu]
                        { menu.showPopup(); })
            .addAction (juce::AccessibilityActionType::showMenu, [&menu]
                        { menu.showPopup(); });
    }

    class Value final : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit Value (juce::ComboBox& m) : menu (m) {}

        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return menu.getText(); }
        // Writes are ignored: a choice is made only through the popup.
        void setValueAsString (const juce::String&) override {}

    private:
        juce::ComboBox& menu;
    };

    juce::ComboBox& menu;
};

// A plain Space is handed on as Return, so Space does for the menu whatever the base combo box
// does for Return; any other key goes on unchanged.
bool PanelMenu::keyPressed (const juce::KeyPress& key)
{
    const auto used = juce::ComboBox::keyPressed (isPlainKey (key, juce::KeyPress::spaceKey)
                                                      ? juce::KeyPress (juce::KeyPress::returnKey)
                                                      : key);
    if (used)
        keyWasUsed();

    return used;
}

// The optional beforePopup hook runs first, then the base popup.
void PanelMenu::showPopup()
{
    if (beforePopup != nullptr)
        beforePopup();

    juce::ComboBox::showPopup();
}

std::unique_ptr<juce::AccessibilityHandler> PanelMenu::createAccessibilityHandler()
{
    return std::make_unique<MenuAccessibilityHandler> (*this);
}

//==============================================================================
// As the framework's button handler (which a derived button cannot reach), and for a choice
// the radio button's role and checked state.
class ButtonAccessibilityHandler final : public juce::AccessibilityHandler
{
public:
    // The only action is press, which clicks the button the same way a mouse click would.
    ButtonAccessibilityHandler (juce::Button& buttonToReport, bool isChoice)
        : juce::AccessibilityHandler (buttonToReport,
                                      isChoice ? juce::AccessibilityRole::radioButton : juce::AccessibilityRole::button,
                                      juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                              [&buttonToReport]
                                                                              { buttonToReport.triggerClick(); })),
          button (buttonToReport),
          choice (isChoice)
    {
    }

    // A plain button reports the base state untouched; a choice is checkable, and checked while
    // its toggle state is on.
    juce::AccessibleState getCurrentState() const override
    {
        const auto state = juce::AccessibilityHandler::getCurrentState();

        if (! choice)
            return state;

        return button.getToggleState() ? state.withCheckable().withChecked() : state.withCheckable();
    }

    // Falls back to the button's text when no title is set.
    juce::String getTitle() const override
    {
        const auto title = juce::AccessibilityHandler::getTitle();
        return title.isEmpty() ? button.getButtonText() : title;
    }

    juce::String getHelp() const override { return button.getTooltip(); }

private:
    juce::Button& button;
    const bool choice;
};

// A plain Space on an enabled button clicks it directly; every other key, and Space on a disabled
// button, goes to the base text button.
bool PanelButton::keyPressed (const juce::KeyPress& key)
{
    if (isEnabled() && isPlainKey (key, juce::KeyPress::spaceKey))
    {
        triggerClick();
        keyWasUsed();
        return true;
    }

    const auto used = juce::TextButton::keyPressed (key);

    if (used)
        keyWasUsed();

    return used;
}

std::unique_ptr<juce::AccessibilityHandler> PanelButton::createAccessibilityHandler()
{
    return std::make_unique<ButtonAccessibilityHandler> (*this, reportedAsChoice);
}

//==============================================================================
bool ReadingOrder::reaches (const juce::Component& component) const
{
    // Hidden components are never reached. Keyboard reach needs enabled and focus-wanting; any
    // other reach needs only accessible.
    if (! component.isVisible())
        return false;

    if (reach == Reach::keyboard)
        return component.isEnabled() && component.getWantsKeyboardFocus();

    return component.isAccessible();
}

std::vector<juce::Component*> ReadingOrder::listedWithin (juce::Component& window) const
{
    // The window's present components, found from the window down, so that no listed pointer is
    // followed: while a window closes, the components it has already destroyed are gone from it,
    // and the list is not read for them.
    std::vector<juce::Component*> present, toVisit { &window };

    while (! toVisit.empty())
    {
        auto* component = toVisit.back();
        toVisit.pop_back();

        for (auto* child : component->getChildren())
        {
            present.push_back (child);
            toVisit.push_back (child);
        }
    }

    // Checked against the components actually found, each listed pointer is only compared, never
    // dereferenced, so a destroyed one is simply dropped.
    std::vector<juce::Component*> listed;

    // The result keeps the list's order, not the tree's.
    for (auto* component : order)
        if (std::find (present.begin(), present.end(), component) != present.end())
            listed.push_back (component);

    return listed;
}

// A null parent gives an empty list.
std::vector<juce::Component*> ReadingOrder::getAllComponents (juce::Component* parent)
{
    std::vector<juce::Component*> found;

    if (parent != nullptr)
        for (auto* component : listedWithin (*parent))
            if (reaches (*component))
                found.push_back (component);

    return found;
}

// The first reachable listed component, or null when there is none.
juce::Component* ReadingOrder::getDefaultComponent (juce::Component* parent)
{
    const auto all = getAllComponents (parent);
    return all.empty() ? nullptr : all.front();
}

juce::Component* ReadingOrder::step (juce::Component* current, int direction)
{
    // The listed component that is `current` or holds it (as a knob holds its text box while
    // that is being edited), and the window that holds them all.
    auto listed = order.end();

    for (auto* c = current; c != nullptr && listed == order.end(); c = c->getParentComponent())
        listed = std::find (order.begin(), order.end(), c);

    // A current component outside the list (and not inside a listed one) gives no window, and so
    // no step.
    auto* window = listed != order.end() ? (*listed)->findFocusContainer() : nullptr;

    if (window == nullptr)
        return nullptr;

    // Counted from the listed component's place, so that one the traverser itself skips (a knob
    // just disabled, say) still has a next and a previous one.
    const auto reachable = getAllComponents (window);

    // Walks from the listed place one by one in the given direction and stops at either end
    // without wrapping: with five listed and current at index 4, a forward step tries index 5,
    // leaves the loop and returns null.
    for (auto i = (int) std::distance (order.begin(), listed) + direction; juce::isPositiveAndBelow (i, (int) order.size());
         i += direction)
        if (std::find (reachable.begin(), reachable.end(), order[(size_t) i]) != reachable.end())
            return order[(size_t) i];

    return nullptr;
}

// Forward is +1 through the list, backward -1.
juce::Component* ReadingOrder::getNextComponent (juce::Component* current) { return step (current, 1); }
juce::Component* ReadingOrder::getPreviousComponent (juce::Component* current) { return step (current, -1); }
} // namespace morsello
