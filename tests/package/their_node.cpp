// A file of the consumer's own, which knows nothing of ring: its Node keeps
// a weight in grams, given in kilograms.
struct Node {
  int weight;
  explicit Node(int kilos) : weight(kilos * 1000) {}
};

int weighedByTheirNode(int kilos);

int weighedByTheirNode(int kilos) {
  const Node *node = new Node(kilos);
  const int weight = node->weight;
  delete node;
  return weight;
}
