// An address as the page writes it, in hex with no leading zeros.
export function hex(address) {
  return `0x${(address >>> 0).toString(16)}`;
}
