/*
 * Offers the one call that registers the production windows by name.
 */
#pragma once

void registerProductionForms();
