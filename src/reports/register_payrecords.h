#pragma once

// The scan-to-pay record query of the statistics windows.
void registerPayRecordForms();
