#pragma once

class GoodsClassTree;
class TF_BasketPicker;

// The class page of the goods pickers: the goods class tree beside the
// goods of the selected class.
GoodsClassTree* installClassTree(TF_BasketPicker* picker);
// Opens the class list and selects the first class without sub-classes.
void openClassTree(GoodsClassTree* tree);
