#include "tabs.h"

#include "core/textrules.h"

TRunningTab::TRunningTab(TWidget& start, TWidget* stop, std::initializer_list<TWidget*> fields, TPump& pump)
    : start_(start), stop_(stop), fields_(fields), pump_(pump)
{
    start_.SetEnabled(false);
    if (stop_)
        stop_->SetEnabled(true);
    for (TWidget* field : fields_)
        field->SetEnabled(false);
}

TRunningTab::~TRunningTab()
{
    if (stop_)
        stop_->SetEnabled(false);
    start_.SetEnabled(true);
    for (TWidget* field : fields_)
        field->SetEnabled(true);
    pump_.Flush();
}

int32_t ReadNumberField(TWidget& field, TLimit limit)
{
    int32_t value = TextToInt(field.GetText());
    if (value >= limit.Min && value <= limit.Max)
        return value;
    field.SetText(IntToText(limit.Max));
    return limit.Max;
}
