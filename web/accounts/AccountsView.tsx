import AccountAdmin, { type AccountAdminProps } from './AccountAdmin';

/** The accounts view's body; the root places the organisation editor above it. */
export default function AccountsView(props: AccountAdminProps) {
  return <AccountAdmin {...props} />;
}
