/* The least a program can cost: start and end. Linked static, so no loader runs either. */
int main(void) {
  return 0;
}
