/*
 * Lists the 23 payroll tables as descriptors, each built by describe from its record class's size
 * and TYPE_DESCRIPTOR, once on the first call of payrollTables.
 */
#include "Schema.h"

namespace {

template <class T>
dbTableDescriptor* describe(const char* name) {
    return new dbTableDescriptor(name, nullptr, sizeof(T), &dbDescribeTable<T>);
}

}  // namespace

const std::vector<dbTableDescriptor*>& payrollTables() {
    // Built once and kept for the life of the program, as the store expects
    // of its table descriptors.
    static const std::vector<dbTableDescriptor*> tables = {
        describe<Config>("Config"),
        describe<Worker>("Worker"),
        describe<Company>("Company"),
        describe<Income1>("Income1"),
        describe<Income2>("Income2"),
        describe<Income3>("Income3"),
        describe<Place>("Place"),
        describe<SourceWorker>("SourceWorker"),
        describe<Work>("Work"),
        describe<PrePayment>("PrePayment"),
        describe<Setting>("Setting"),
        describe<Punishment>("Punishment"),
        describe<Punish>("Punish"),
        describe<SourcePunish>("SourcePunish"),
        describe<OutSource>("OutSource"),
        describe<OutSourceDone>("OutSourceDone"),
        describe<SourcePrePayment>("SourcePrePayment"),
        describe<WorkSalary>("WorkSalary"),
        describe<Hurt>("Hurt"),
        describe<Adjust>("Adjust"),
        describe<BackupRecord>("BackupRecord"),
        describe<PrintPreviewSetup>("PrintPreviewSetup"),
        describe<QueltException>("QueltException"),
    };
    return tables;
}
