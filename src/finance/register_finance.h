/*
 * Registers the finance windows with Forms under their class names.
 */
#pragma once

void registerFinanceForms();
